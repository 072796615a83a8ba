#include "platform/qt/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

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
    ASSERT_TRUE(first.acquire([&] { ++shows; }));

    // The second launch runs in another process, as it would for real.
    QProcess second;
    second.setEnvironment(QProcess::systemEnvironment() << "JOVRA_SINGLE_INSTANCE_DIR=" + dir.path());
    second.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=SingleInstanceHelper.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(second.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    while ((second.state() != QProcess::NotRunning || shows == 0) && timer.elapsed() < 10000) {
        QCoreApplication::processEvents();
        second.waitForFinished(10);
    }
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    EXPECT_EQ(shows, 1);
}

TEST(SingleInstance, TheLockIsFreedWhenTheInstanceEnds) {
    app();
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path(), "jovra");
        ASSERT_TRUE(first.acquire({}));
    }
    SingleInstance again(dir.path(), "jovra");
    EXPECT_TRUE(again.acquire({}));
}

// Run only as the second process of the first test.
TEST(SingleInstanceHelper, DISABLED_SecondLaunch) {
    app();
    const QString folder = qEnvironmentVariable("JOVRA_SINGLE_INSTANCE_DIR");
    if (folder.isEmpty()) GTEST_SKIP();
    SingleInstance second(folder, "jovra");
    EXPECT_FALSE(second.acquire({}));
}

}  // namespace
