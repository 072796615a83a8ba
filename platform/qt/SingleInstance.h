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
    enum class Outcome {
        acquired,     // this process is now the running instance
        handedOver,   // another instance runs and was asked to show itself
        noAnswer,     // the lock is taken but nothing answered the request
        unavailable,  // no folder or lock file to guard with
    };

    // `folder` holds the lock and the socket; empty means there is none.
    SingleInstance(const QString& folder, const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // On acquired, `onShowRequest` runs (on this thread) whenever a later launch asks.
    Outcome acquire(std::function<void()> onShowRequest);

    // The user's runtime folder, else a folder of this user's in the temp folder; each
    // only when it is a folder owned by this user that no one else may enter. Empty
    // when there is none.
    static QString defaultFolder();

private:
    bool askRunningInstance();

    QString folder_;
    QString lockPath_;
    QString socketPath_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    std::function<void()> onShow_;
};

}  // namespace jovra
