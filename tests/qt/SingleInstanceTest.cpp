#include "platform/qt/SingleInstance.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace jovra;

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "test_qt";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QCoreApplication(argc, argv);
    return *instance;
}

TEST(SingleInstance, ASecondLaunchAsksTheFirstToShowItself) {
    app();
    QTemporaryDir dir;
    SingleInstance first(dir.path(), "jovra");
    int shows = 0;
    ASSERT_EQ(first.acquire([&] { ++shows; }), SingleInstance::Outcome::acquired);

    // The second launch runs in another process, as it would for real.
    QProcess second;
    second.setEnvironment(QProcess::systemEnvironment() << "JOVRA_SINGLE_INSTANCE_DIR=" + dir.path());
    second.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=SingleInstanceHelper.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(second.waitForStarted());
    test::eventually([&] { return second.state() == QProcess::NotRunning && shows > 0; },
                     [&] {
                         QCoreApplication::processEvents();
                         second.waitForFinished(10);
                     });
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    EXPECT_EQ(shows, 1);
}

TEST(SingleInstance, TheLockIsFreedWhenTheInstanceEnds) {
    app();
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path(), "jovra");
        ASSERT_EQ(first.acquire({}), SingleInstance::Outcome::acquired);
    }
    SingleInstance again(dir.path(), "jovra");
    EXPECT_EQ(again.acquire({}), SingleInstance::Outcome::acquired);
}

TEST(SingleInstance, ATakenLockWithNoOneAnsweringIsNotAHandOver) {
    app();
    QTemporaryDir dir;
    const int held = ::open(QFile::encodeName(dir.filePath("jovra.lock")).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    SingleInstance second(dir.path(), "jovra");
    EXPECT_EQ(second.acquire({}), SingleInstance::Outcome::noAnswer);
    ::close(held);
    EXPECT_EQ(SingleInstance(QString(), "jovra").acquire({}), SingleInstance::Outcome::unavailable);
}

// Sets environment variables for one test and restores them after.
class ScopedEnv {
public:
    void set(const char* name, const QByteArray& value) {
        old_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    ~ScopedEnv() {
        for (auto it = old_.rbegin(); it != old_.rend(); ++it)
            it->second ? qputenv(it->first, *it->second) : qunsetenv(it->first);
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> old_;
};

TEST(SingleInstance, FallsBackOnlyToAFolderPrivateToTheUser) {
    app();
    QTemporaryDir dir;
    const QString own = dir.filePath("tmp/jovra-desktop-" + QString::number(::geteuid()));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("tmp")));
    // No usable runtime folder, nor Qt's own fallback in the temp folder: files where
    // the folders would be, as another user could leave them in a shared temp folder.
    const QString qtFallback = dir.filePath("tmp/runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    for (const QString& path : {dir.filePath("runtime-file"), qtFallback}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("runtime-file")));
    env.set("TMPDIR", QFile::encodeName(dir.filePath("tmp")));

    // Made 0700 when missing.
    EXPECT_EQ(SingleInstance::defaultFolder(), own);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Open to others, or not a folder: no folder at all, never the shared one.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    EXPECT_EQ(SingleInstance::defaultFolder(), QString());
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QFile::link(dir.filePath("tmp"), own));
    EXPECT_EQ(SingleInstance::defaultFolder(), QString());

    // A private runtime folder is used as it is.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("runtime")));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("runtime"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    env.set("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("runtime")));
    EXPECT_EQ(SingleInstance::defaultFolder(), dir.filePath("runtime"));
}

// Run only as the second process of the first test.
TEST(SingleInstanceHelper, DISABLED_SecondLaunch) {
    app();
    const QString folder = qEnvironmentVariable("JOVRA_SINGLE_INSTANCE_DIR");
    if (folder.isEmpty()) GTEST_SKIP();
    SingleInstance second(folder, "jovra");
    EXPECT_EQ(second.acquire({}), SingleInstance::Outcome::handedOver);
}

}  // namespace
