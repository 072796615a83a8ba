#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// --help, --version and a wrong option are answered by the built binary with no
// display at all: nothing of the GUI starts, and no running instance is asked.
TEST(CommandLineLaunch, AnswersWithoutADisplay) {
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(var);
    env.insert("XDG_RUNTIME_DIR", home.path());

    struct Case {
        const char* option;
        int status;
        const char* output;  // the start of standard output
        const char* error;   // the start of standard error, one line
    };
    const Case cases[] = {
        {"--help", 0, "Usage: jovra-desktop", ""},
        {"--version", 0, "JOVRA Desktop ", ""},
        {"--no-such-option", 2, "", "jovra-desktop: unknown option '--no-such-option'"},
    };
    for (const Case& c : cases) {
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(JOVRA_BINARY_DIR "/jovra-desktop", {c.option});
        ASSERT_TRUE(app.waitForFinished(static_cast<int>(jovra::test::kPatience.count()))) << c.option;
        const QByteArray output = app.readAllStandardOutput();
        const QByteArray error = app.readAllStandardError();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << c.option << error.toStdString();
        EXPECT_EQ(app.exitCode(), c.status) << c.option << error.toStdString();
        EXPECT_TRUE(output.startsWith(c.output)) << c.option << output.toStdString();
        EXPECT_TRUE(error.startsWith(c.error)) << c.option << error.toStdString();
        EXPECT_LE(error.count('\n'), 1) << c.option << error.toStdString();
    }
}

}  // namespace
