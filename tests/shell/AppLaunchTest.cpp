#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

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
        for (const char* var : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            env.insert(var, home.path() + "/" + var);
            QDir().mkpath(home.path() + "/" + var);
        }
        QFile::setPermissions(home.path() + "/XDG_RUNTIME_DIR", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                    QFileDevice::ExeOwner);
    }
    void start(QProcess& p) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(JOVRA_BINARY_DIR "/jovra-desktop", {});
        ASSERT_TRUE(p.waitForStarted());
    }
    QTemporaryDir home;
    QProcessEnvironment env;
};

TEST_F(AppLaunchTest, ASecondLaunchHandsOverToTheFirstAndExits) {
    QProcess first;
    start(first);
    EXPECT_FALSE(first.waitForFinished(1500)) << first.readAll().toStdString();  // keeps running

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("already running"));
    EXPECT_EQ(first.state(), QProcess::Running);

    // Quitting runs the ordered shutdown and ends cleanly.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

}  // namespace
