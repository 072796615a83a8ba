#pragma once

#include <QObject>

namespace jovra {

// SIGTERM, SIGINT and SIGHUP ask the application to quit through its event loop,
// so the ordered shutdown runs (output stopped, queues drained) instead of the
// process ending mid-write.
class QuitOnSignal : public QObject {
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;
};

}  // namespace jovra
