#pragma once

#include "sys/dispatch/MainQueue.h"

#include <QObject>
#include <QPointer>

namespace jovra {

// The main queue on the Qt event loop: posted work runs on the thread of the
// queue's context object (the GUI thread) in the order it was posted.
class QtMainQueue final : public MainQueue {
public:
    // Work runs on `context`'s thread; none means the application object.
    explicit QtMainQueue(QObject* context = nullptr);
    void async(std::function<void()> work) override;

private:
    QPointer<QObject> context_;
};

}  // namespace jovra
