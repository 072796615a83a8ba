#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace jovra {

// Keeps one running application per user. The first launch takes a lock file and
// listens on a local socket; a later launch finds the lock taken, asks the
// running one to show its main window, and should exit.
class SingleInstance : public QObject {
public:
    // `folder` holds the lock and the socket (the user's runtime folder).
    SingleInstance(const QString& folder, const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running instance; `onShowRequest` then
    // runs (on this thread) whenever a later launch asks. False when another
    // instance runs: it has been asked to show itself.
    bool acquire(std::function<void()> onShowRequest);

    static QString defaultFolder();

private:
    bool askRunningInstance();

    QString lockPath_;
    QString socketPath_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    std::function<void()> onShow_;
};

}  // namespace jovra
