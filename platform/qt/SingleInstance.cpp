#include "platform/qt/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jovra {
namespace {
constexpr char showRequest[] = "show\n";

// Another user must not be able to hold our lock or answer on our socket: only a folder
// of this user's that is closed to everyone else will do. `create` makes it 0700 first.
bool isPrivateFolder(const QString& folder, bool create) {
    const QByteArray path = QFile::encodeName(folder);
    if (create && ::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}
}  // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent),
      folder_(folder),
      lockPath_(QDir(folder).filePath(name + ".lock")),
      socketPath_(QDir(folder).filePath(name + ".socket")) {}

SingleInstance::~SingleInstance() {
    if (server_) {
        server_->close();
        QLocalServer::removeServer(socketPath_);
    }
    if (lockFd_ >= 0) close(lockFd_);  // releases the lock
}

QString SingleInstance::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && isPrivateFolder(runtime, false)) return runtime;
    const QString own = QDir(QDir::tempPath()).filePath("jovra-desktop-" + QString::number(::geteuid()));
    if (isPrivateFolder(own, true)) return own;
    return {};
}

SingleInstance::Outcome SingleInstance::acquire(std::function<void()> onShowRequest) {
    if (folder_.isEmpty()) return Outcome::unavailable;
    QDir().mkpath(folder_);
    lockFd_ = open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return Outcome::unavailable;
    // The lock decides, not the socket: two launches at once cannot both win,
    // and a socket file left by a crash is not mistaken for a running instance.
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd_);
        lockFd_ = -1;
        return askRunningInstance() ? Outcome::handedOver : Outcome::noAnswer;
    }
    onShow_ = std::move(onShowRequest);
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(socketPath_);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains("show") && onShow_) onShow_();
                peer->disconnectFromServer();
            });
        }
    });
    return Outcome::acquired;
}

bool SingleInstance::askRunningInstance() {
    // The running instance may still be starting: give it a moment to listen.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(500)) {
            socket.write(showRequest);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

}  // namespace jovra
