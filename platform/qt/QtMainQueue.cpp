#include "platform/qt/QtMainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace jovra {

QtMainQueue::QtMainQueue(QObject* context) : context_(context ? context : QCoreApplication::instance()) {}

void QtMainQueue::async(std::function<void()> work) {
    // QPointer reads are racy across threads, so the object is taken once; a
    // queued call to an object that is already gone is dropped by Qt, as the
    // main queue of a process that is shutting down drops work.
    QObject* context = context_.data();
    if (!context) return;
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

}  // namespace jovra
