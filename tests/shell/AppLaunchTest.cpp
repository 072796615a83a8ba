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
        QFile::setPermissions(home.path() + "/XDG_RUNTIME_DIR",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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

TEST_F(AppLaunchTest, QuitsCleanlyWhileTrackingACameraStream) {
    env.insert("JOVRA_CAMERA_PIPELINE",
               "videotestsrc is-live=true ! video/x-raw,width=1280,height=720,framerate=30/1 ! videoconvert ! "
               "video/x-raw,format=NV12");
    env.insert("JOVRA_START_TRACKING", "1");
    env.insert("JOVRA_PLUGIN_PORT", "not-a-port");
    QProcess app;
    start(app);
    EXPECT_FALSE(app.waitForFinished(3000)) << app.readAll().toStdString();  // tracks on

    // Quitting stops the camera mid-stream, drains the feed and the review, and ends cleanly.
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QByteArray output = app.readAll();
    EXPECT_TRUE(output.contains("JOVRA_PLUGIN_PORT=\"not-a-port\" is not a port")) << output.toStdString();
    EXPECT_TRUE(QDir(home.path() + "/XDG_DATA_HOME/JOVRA Desktop").exists());  // the review's folder
}

}  // namespace
