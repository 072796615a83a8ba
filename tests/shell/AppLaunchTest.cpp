#include "sys/text/EscapedControls.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using jovra::test::kPatience;
constexpr int kPatienceMs = static_cast<int>(kPatience.count());

// Whether a process has its SIGTERM handler in place: it is up, and a SIGTERM from
// now on is the user quitting, not the default death.
bool handlesSigterm(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// Waits until `done` while the process runs; false if it ended first or the wait ran out.
template <class Done>
bool whileRunning(QProcess& p, Done done) {
    jovra::test::eventually([&] { return p.state() != QProcess::Running || done(); }, [&] { p.waitForFinished(20); });
    return p.state() == QProcess::Running && done();
}

// The built application, started as a user would start it, on an offscreen
// display with settings, data and runtime folders of its own.
class AppLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_shell";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // No session bus: no keyring is asked, or started on demand, for the account.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/jovra-test-bus");
        for (const char* var : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            env.insert(var, home.path() + "/" + var);
            QDir().mkpath(home.path() + "/" + var);
        }
        QFile::setPermissions(home.path() + "/XDG_RUNTIME_DIR",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void start(QProcess& p, const QStringList& arguments = {},
               const QString& program = JOVRA_BINARY_DIR "/jovra-desktop") {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        ASSERT_TRUE(p.waitForStarted());
    }
    QTemporaryDir home;
    QProcessEnvironment env;
};

TEST_F(AppLaunchTest, ASecondLaunchHandsOverToTheFirstAndExits) {
    QProcess first;
    start(first);
    ASSERT_TRUE(whileRunning(first, [&] { return handlesSigterm(first.processId()); }))
        << first.readAll().toStdString();

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(kPatienceMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("already running"));
    EXPECT_EQ(first.state(), QProcess::Running);

    // Quitting runs the ordered shutdown and ends cleanly.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(kPatienceMs));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

// The lock taken by a process of the test, standing in for another user's lock file
// or an instance that does not answer.
int holdLock(const QString& folder) {
    QDir().mkpath(folder);
    const int fd = ::open(QFile::encodeName(folder + "/jovra-desktop.lock").constData(), O_RDWR | O_CREAT, 0644);
    return fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? fd : -1;
}

TEST_F(AppLaunchTest, ALockInTheSharedTempFolderStopsNoLaunch) {
    // No usable runtime folder, nor Qt's fallback for one (another user can leave a file
    // under that name in a shared temp folder): the lock must not move to the temp folder.
    const int held = holdLock(home.path() + "/tmp");
    ASSERT_GE(held, 0);
    const QString qtFallback = home.path() + "/tmp/runtime-" + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    for (const QString& path : {home.path() + "/not-a-folder", qtFallback}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    env.insert("XDG_RUNTIME_DIR", home.path() + "/not-a-folder");
    env.insert("TMPDIR", home.path() + "/tmp");
    QProcess app;
    start(app);
    // It runs, guarded in a folder of its own.
    const QString own = home.path() + "/tmp/jovra-desktop-" + QString::number(::geteuid());
    EXPECT_TRUE(whileRunning(app, [&] { return handlesSigterm(app.processId()); })) << app.readAll().toStdString();
    EXPECT_FALSE(app.readAll().contains("already running"));
    EXPECT_TRUE(QFileInfo::exists(own + "/jovra-desktop.lock"));
    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kPatienceMs));
    ::close(held);
}

TEST_F(AppLaunchTest, ALaunchThatNoInstanceAnsweredFails) {
    const int held = holdLock(home.path() + "/XDG_RUNTIME_DIR");
    ASSERT_GE(held, 0);
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(kPatienceMs));
    EXPECT_NE(second.exitCode(), 0);
    const QByteArray output = second.readAll();
    EXPECT_FALSE(output.contains("are shown")) << output.toStdString();
    EXPECT_TRUE(output.contains("did not answer")) << output.toStdString();
    ::close(held);
}

TEST_F(AppLaunchTest, ASettingsFileThatIsNoRegularFileIsSetAsideAndTheAppStartsWithDefaults) {
    const QString folder = home.path() + "/XDG_CONFIG_HOME/JOVRA Desktop";
    const QString file = folder + "/settings.json";
    const QByteArray encoded = QFile::encodeName(file);
    for (const char* kind : {"fifo", "link to /dev/zero"}) {
        QDir().mkpath(folder);
        if (kind == std::string_view("fifo"))
            ASSERT_EQ(::mkfifo(encoded.constData(), 0600), 0);
        else
            ASSERT_EQ(::symlink("/dev/zero", encoded.constData()), 0);
        QProcess app;
        start(app);
        // Up and running its event loop: a SIGTERM quits it cleanly.
        ASSERT_TRUE(whileRunning(app, [&] { return handlesSigterm(app.processId()); }))
            << kind << app.readAll().toStdString();
        app.terminate();
        ASSERT_TRUE(app.waitForFinished(kPatienceMs)) << kind;
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << kind;
        EXPECT_EQ(app.exitCode(), 0) << kind;
        const QByteArray output = app.readAll();
        EXPECT_TRUE(output.contains("settings.json.not-a-file-")) << kind << output.toStdString();
        const QStringList setAside = QDir(folder).entryList({"settings.json.not-a-file-*"}, QDir::System);
        EXPECT_EQ(setAside.size(), 1) << kind;
        QDir(folder).removeRecursively();
    }
}

// Qt's own warnings quote what they were given: a -style value and the runtime folder's
// path reach the log with their controls escaped, as the application's own lines do,
// so none reaches a terminal or starts a line of its own. So does every other part a
// message pattern brings in: the application's name, taken from the name it was
// started by, before it names itself.
TEST_F(AppLaunchTest, QtWarningsReachTheLogWithTheirControlsEscaped) {
    const QString forged = "\x1b[2J\r\nJOVRA Desktop: forged";
    // Open to others, so Qt warns about it by its path; the guard then takes a folder of its own.
    const QString runtime = home.path() + "/runtime" + forged;
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadOther | QFileDevice::ExeOther);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("TMPDIR", home.path());
    const QString named = home.path() + "/x\x1b[2J\r\x7f\nJOVRA Desktop: forged";
    ASSERT_TRUE(QFile::link(JOVRA_BINARY_DIR "/jovra-desktop", named));
    const struct {
        const char* name;
        QString program;
        const char* pattern;  // QT_MESSAGE_PATTERN; none for Qt's default
        const char* appName;  // what the log shows of the name it was started by
    } cases[] = {
        {"default pattern", JOVRA_BINARY_DIR "/jovra-desktop", nullptr, nullptr},
        {"named by its start", named, "%{appname}: %{message}", "x\\x1b[2J\\x0d\\x7f\\x0aJOVRA Desktop: forged: "},
    };
    for (const auto& c : cases) {
        if (c.pattern)
            env.insert("QT_MESSAGE_PATTERN", c.pattern);
        else
            env.remove("QT_MESSAGE_PATTERN");
        QProcess app;
        start(app, {"-style", "x" + forged}, c.program);
        ASSERT_TRUE(whileRunning(app, [&] { return handlesSigterm(app.processId()); }))
            << c.name << ": " << app.readAll().toStdString();
        app.terminate();
        ASSERT_TRUE(app.waitForFinished(kPatienceMs)) << c.name;
        const QByteArray log = app.readAll();
        const std::string shown = jovra::escapedControls(log.toStdString());  // a failure clears no terminal
        EXPECT_FALSE(log.contains('\x1b') || log.contains('\r') || log.contains('\x7f')) << c.name << ": " << shown;
        EXPECT_FALSE(log.startsWith("JOVRA Desktop: forged") || log.contains("\nJOVRA Desktop: forged"))
            << c.name << ": " << shown;
        // Both warnings are still there, their text whole.
        EXPECT_TRUE(log.contains("invalid style override 'x\\x1b[2J\\x0d\\x0aJOVRA Desktop: forged'"))
            << c.name << ": " << shown;
        EXPECT_TRUE(log.contains("runtime\\x1b[2J\\x0d\\x0aJOVRA Desktop: forged")) << c.name << ": " << shown;
        if (c.appName) EXPECT_TRUE(log.contains(c.appName)) << c.name << ": " << shown;
    }
}

TEST_F(AppLaunchTest, QuitsCleanlyWhileTrackingACameraStream) {
    // A branch of the stream writes small copies of its frames to a file: they show it flowing.
    const QString flowing = home.path() + "/frames";
    env.insert("JOVRA_CAMERA_PIPELINE",
               "videotestsrc is-live=true ! video/x-raw,width=1280,height=720,framerate=30/1 ! tee name=t "
               "t. ! queue ! videoscale ! video/x-raw,width=16,height=9 ! filesink location=\"" +
                   flowing +
                   "\" "
                   "t. ! queue ! videoconvert ! video/x-raw,format=NV12");
    env.insert("JOVRA_START_TRACKING", "1");
    env.insert("JOVRA_PLUGIN_PORT", "not-a-port");
    QProcess app;
    start(app);
    ASSERT_TRUE(whileRunning(app, [&] { return handlesSigterm(app.processId()) && QFileInfo(flowing).size() > 0; }))
        << app.readAll().toStdString();  // tracks on

    // Quitting stops the camera mid-stream, drains the feed and the review, and ends cleanly.
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(kPatienceMs));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QByteArray output = app.readAll();
    EXPECT_TRUE(output.contains("JOVRA_PLUGIN_PORT=\"not-a-port\" is not a port")) << output.toStdString();
    EXPECT_TRUE(QDir(home.path() + "/XDG_DATA_HOME/JOVRA Desktop").exists());  // the review's folder
}

}  // namespace
