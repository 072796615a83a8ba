#include "app/views/AppDelegate.h"

#include "QtTestApp.h"
#include "link/DatagramLayout.h"
#include "sys/dispatch/MainQueue.h"
#include "platform/qt/QtMainQueue.h"
#include "sys/settings/UserDefaults.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace jovra;
namespace fs = std::filesystem;

// A UDP socket on a free loopback port, standing in for the plug-in.
struct PlugInSocket {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    std::uint16_t port = 0;
    PlugInSocket() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        timeval wait{0, 20000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~PlugInSocket() { ::close(fd); }
    // Whether a pose datagram is waiting (other datagrams are read and skipped).
    bool receivedPose() {
        std::uint8_t bytes[512];
        for (;;) {
            const ssize_t n = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
            if (n < 0) return false;
            std::uint32_t magic = 0;
            if (n >= 4) magic = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
            if (std::size_t(n) == wire::poseSize && magic == wire::poseMagic) return true;
        }
    }
};

// Runs the Qt loop until `done`, or until the wait runs out.
bool runUntil(const std::function<bool()>& done) {
    return test::eventually(done, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
}

// The whole application, less its windows on screen and its global keys: a face
// video stands in for the camera and a local socket for the plug-in.
TEST(AppWiring, TracksTheCameraCentresAndSendsPosesThenQuitsInOrder) {
    qtTestApp();
    QTemporaryDir folder;
    PlugInSocket plugIn;
    ASSERT_NE(plugIn.port, 0);
    qputenv("JOVRA_PLUGIN_PORT", QByteArray::number(plugIn.port));
    qputenv("JOVRA_CAMERA_PIPELINE", ("filesrc location=\"" + std::string(JOVRA_FIXTURES_DIR) +
                                      "/tracking/face-clip.webm\" ! decodebin ! videoconvert ! "
                                      "videoscale add-borders=true ! "
                                      "video/x-raw,format=NV12,width=1280,height=720,pixel-aspect-ratio=1/1")
                                         .c_str());
    const fs::path logs = folder.path().toStdString() + "/logs";
    auto defaults = std::make_shared<UserDefaults>(folder.path().toStdString() + "/settings.json");
    defaults->set("JOVRADiagnosticsDirectory", logs.string());
    MainQueue::install(std::make_shared<QtMainQueue>());
    {
        AppDelegate app(defaults);
        AppModel& model = app.model();
        // The clip lasts ten seconds, and the face model loads and GStreamer sets up
        // meanwhile: a run of the clip that ends before a pose went out starts it again.
        const auto ended = [&] { return model.state().camera.kind == CameraStatus::Kind::failed; };
        bool sent = false;
        for (int attempt = 0; attempt < 4 && !sent; ++attempt) {
            model.stopTracking();
            model.startTracking();
            runUntil([&] { return model.state().face == FaceState::tracking || ended(); });
            if (ended()) continue;
            ASSERT_EQ(model.state().face, FaceState::tracking);
            EXPECT_EQ(model.state().camera.kind, CameraStatus::Kind::live);
            EXPECT_GT(model.state().framesPerSecond, 0);
            // Center View needs a pose accepted within half a second.
            runUntil([&] {
                model.centerView();
                return model.state().isCentered || ended();
            });
            if (!model.state().isCentered) continue;
            runUntil([&] { return (sent = plugIn.receivedPose()) || ended(); });
        }
        ASSERT_TRUE(sent) << "no pose reached the plug-in";

        app.willTerminate();  // returns once the feed's and review's queues drained
        // The review made its flight folder in the data folder on its queue.
        EXPECT_TRUE(fs::is_directory(qgetenv("XDG_DATA_HOME").toStdString() + "/JOVRA Desktop"));
    }
    MainQueue::install(nullptr);
    qunsetenv("JOVRA_PLUGIN_PORT");
    qunsetenv("JOVRA_CAMERA_PIPELINE");

    // Diagnostics wrote one row per frame and were closed at quit.
    int rows = 0;
    for (const auto& file : fs::directory_iterator(logs)) {
        if (file.path().filename().string().find("frames") == std::string::npos) continue;
        std::ifstream in(file.path());
        for (std::string line; std::getline(in, line);) ++rows;
    }
    EXPECT_GT(rows, 1);
}

}  // namespace
