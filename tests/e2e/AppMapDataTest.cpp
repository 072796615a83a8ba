// The application with FIFOs in place of its coastline files, as a local program could
// leave them: the map never opens them, the window keeps answering, and Quit is prompt.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <poll.h>

#include "AppProcessFixture.h"
#include "sys/settings/UserDefaults.h"

namespace jovra {
namespace {

class AppMapData : public AppProcess {
protected:
    void TearDown() override {
        if (dataDirs)
            ::setenv("XDG_DATA_DIRS", dataDirs->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_DIRS");
        AppProcess::TearDown();
    }

    // True when the running application's main thread takes a request to show its
    // window and hangs up, as a second launch would ask it to.
    bool windowAnswers(double seconds) {
        const fs::path socketPath = home / "runtime" / "jovra-desktop.socket";
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        bool answered = false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, "show\n", 5, MSG_NOSIGNAL) == 5) {
            // The kernel takes the connection on its own; the hang-up comes from the event loop.
            pollfd p{fd, POLLIN, 0};
            char byte = 0;
            answered = ::poll(&p, 1, static_cast<int>(seconds * 1000)) == 1 && ::recv(fd, &byte, 1, 0) == 0;
        }
        ::close(fd);
        return answered;
    }

    std::optional<std::string> dataDirs;
};

TEST_F(AppMapData, AFifoInPlaceOfACoastlineFileBlocksNeitherTheWindowNorQuit) {
    if (std::system("command -v xdotool >/dev/null") != 0 || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs xdotool and an X display of its own";
    prepare(circuit());
    // Every coastline file a FIFO, in a data folder the application searches first.
    const fs::path share = fs::path(root) / "share";
    fs::create_directories(share / "gmt-gshhg");
    for (const char* kind : {"GSHHS", "river", "border"})
        for (const char letter : {'c', 'l', 'i', 'h'}) {
            const fs::path fifo = share / "gmt-gshhg" / (std::string("binned_") + kind + "_" + letter + ".nc");
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
        }
    if (const char* dirs = std::getenv("XDG_DATA_DIRS")) dataDirs = dirs;
    ::setenv("XDG_DATA_DIRS", (share.string() + ":/usr/local/share:/usr/share").c_str(), 1);
    // The bar opens on its map, and stays open without the pointer over it.
    {
        UserDefaults settings(home / "config" / "JOVRA Desktop" / "settings.json");
        settings.set("flightBar.pane", "map");
        settings.set("flightBar.pinned", true);
    }
    startLink();
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());

    // Expand Flight Bar, again now and then until the map has looked for its data.
    const auto looked = [&] { return readFile(logFile(1)).find("base map:") != std::string::npos; };
    auto lastPress = std::chrono::steady_clock::time_point{};
    const bool mapLooked = realTime(patience(), [&] {
        if (looked()) return true;
        if (std::chrono::steady_clock::now() - lastPress > std::chrono::seconds(3)) {
            lastPress = std::chrono::steady_clock::now();
            EXPECT_EQ(std::system("xdotool key ctrl+alt+e"), 0);
        }
        return false;
    });
    EXPECT_TRUE(mapLooked) << "the map never said what became of its data";
    EXPECT_TRUE(windowAnswers(patience())) << "the window does not answer";
    // Drawn again and again, the map says it once.
    realTime(2, [] { return false; });
    const std::string log = readFile(logFile(1));
    std::size_t lines = 0;
    for (auto at = log.find("base map:"); at != std::string::npos; at = log.find("base map:", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("is not a regular file"), std::string::npos) << log;

    const auto quitStart = std::chrono::steady_clock::now();
    quit();
    std::printf("quit took %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - quitStart).count());
}

}  // namespace
}  // namespace jovra
