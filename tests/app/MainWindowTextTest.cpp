#include "app/MainWindowText.h"
#include "app/MenuBarText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace jovra;
namespace MW = jovra::MainWindowText;
namespace MB = jovra::MenuBarText;

AppState running(bool centered = false) {
    AppState s;
    s.isRunning = true;
    s.isCentered = centered;
    s.camera = CameraStatus::live("Integrated Camera");
    return s;
}

TEST(MainWindowText, CameraRowByState) {
    struct Case {
        CameraStatus camera;
        double fps;
        const char* value;
        Rgb color;
    } cases[] = {
        {CameraStatus::live("Cam"), 29.5, "Live \u00B7 30 fps", Palette::go},
        {CameraStatus::live("Cam"), 0, "Live", Palette::go},
        {CameraStatus::failed("boom"), 0, "Stopped", Palette::warn},
        {CameraStatus::of(CameraStatus::Kind::off), 30, "Off", Palette::dim},
        {CameraStatus::of(CameraStatus::Kind::starting), 0, "Starting\u2026", Palette::dim},
        {CameraStatus::of(CameraStatus::Kind::denied), 0, "No access", Palette::warn},
        {CameraStatus::of(CameraStatus::Kind::noCamera), 0, "Not found", Palette::warn},
        {CameraStatus::of(CameraStatus::Kind::disconnected), 0, "Disconnected", Palette::warn},
    };
    for (const auto& c : cases) {
        AppState s;
        s.camera = c.camera;
        s.framesPerSecond = c.fps;
        EXPECT_EQ(MW::cameraRow(s), (MW::Row{c.value, c.color})) << c.value;
    }
}

TEST(MainWindowText, IdleStateReadsIdleEverywhere) {
    AppState s;  // what Stop Tracking leaves behind
    s.confidence = 0.9f;
    s.face = FaceState::tracking;
    s.link = LinkState::connected;
    EXPECT_EQ(MW::cameraRow(s).value, "Off");
    EXPECT_EQ(MW::faceRow(s), (MW::Row{"\u2014", Palette::dim}));
    EXPECT_EQ(MW::xplaneRow(s), (MW::Row{"\u2014", Palette::dim}));
    EXPECT_EQ(MW::primaryButton(s), (MW::Row{"Start Tracking", Palette::jovra}));
    EXPECT_FALSE(MW::centerButton(s).enabled);
    EXPECT_FALSE(MW::pauseButton(s).enabled);
    EXPECT_EQ(MB::icon(s), MB::Icon::viewfinder);
    EXPECT_EQ(MB::statusLine(s), "Not tracking");
    EXPECT_FALSE(MB::centerView(s).enabled);
    EXPECT_FALSE(MB::pauseResume(s).enabled);
}

TEST(MainWindowText, FaceRowOnlyWhileRunningWithALiveCamera) {
    AppState s = running();
    s.face = FaceState::lost;
    EXPECT_EQ(MW::faceRow(s), (MW::Row{"Lost \u2014 look at the screen", Palette::warn}));
    s.face = FaceState::tracking;
    EXPECT_EQ(MW::faceRow(s), (MW::Row{"Tracking", Palette::go}));
    s.camera = CameraStatus::of(CameraStatus::Kind::disconnected);
    EXPECT_EQ(MW::faceRow(s).value, "\u2014");
}

TEST(MainWindowText, XPlaneRowAndMenuStatusFollowCentringAndLink) {
    struct Case {
        bool centered;
        bool paused;
        LinkState link;
        const char* row;
        Rgb color;
        const char* menu;
    } cases[] = {
        {false, false, LinkState::connected, "Press Center View to connect", Palette::dim,
         "Tracking \u00B7 press Center View"},
        {true, false, LinkState::idle, "Connecting\u2026", Palette::dim, "Tracking \u00B7 connecting to X-Plane"},
        {true, false, LinkState::waiting, "Connecting\u2026", Palette::dim, "Tracking \u00B7 connecting to X-Plane"},
        {true, false, LinkState::connected, "Connected", Palette::go, "Tracking \u00B7 X-Plane connected"},
        {true, true, LinkState::connected, "Connected \u00B7 paused", Palette::go, "Paused"},
        {true, false, LinkState::notResponding, "No reply \u2014 is X-Plane running?", Palette::warn,
         "Tracking \u00B7 X-Plane not responding"},
        {true, false, LinkState::updateRequired, "Update the JOVRA add-on", Palette::warn,
         "Tracking \u00B7 update the JOVRA add-on"},
    };
    for (const auto& c : cases) {
        AppState s = running(c.centered);
        s.isPaused = c.paused;
        s.link = c.link;
        s.face = FaceState::tracking;
        EXPECT_EQ(MW::xplaneRow(s), (MW::Row{c.row, c.color})) << c.row;
        EXPECT_EQ(MB::statusLine(s), c.menu);
        // The tray icon's tooltip: the same words after the window's title.
        EXPECT_EQ(MB::toolTip(s), std::string("JOVRA Desktop \u2014 ") + c.menu);
    }
    AppState s = running();
    s.face = FaceState::searching;
    EXPECT_EQ(MB::statusLine(s), "Looking for your face \u00B7 press Center View");
    s.face = FaceState::lost;
    EXPECT_EQ(MB::statusLine(s), "Face lost \u00B7 press Center View");
}

// The tray's line tells the same as the window's camera row while the camera is
// down, and asks for no Center View then.
TEST(MainWindowText, MenuStatusTellsTheCameraIsDown) {
    using K = CameraStatus::Kind;
    struct Case {
        CameraStatus camera;
        bool centered;
        bool paused;
        const char* row;
        const char* menu;
    } cases[] = {
        {CameraStatus::of(K::noCamera), false, false, "Not found", "No camera found"},
        {CameraStatus::failed("The camera stopped."), true, false, "Stopped", "Camera stopped"},
        {CameraStatus::failed("The camera stopped."), true, true, "Stopped", "Camera stopped"},
        {CameraStatus::of(K::disconnected), false, false, "Disconnected", "Camera disconnected"},
        {CameraStatus::of(K::starting), false, false, "Starting\u2026",
         "Looking for your face \u00B7 press Center View"},
        {CameraStatus::live("Cam"), false, false, "Live", "Looking for your face \u00B7 press Center View"},
    };
    for (const auto& c : cases) {
        AppState s = running(c.centered);
        s.isPaused = c.paused;
        s.camera = c.camera;
        s.face = FaceState::searching;
        EXPECT_EQ(MW::cameraRow(s).value, c.row);
        EXPECT_EQ(MB::statusLine(s), c.menu) << c.row;
    }
}

TEST(MainWindowText, AboutTellsVersionLicenceAndPage) {
    EXPECT_EQ(MB::aboutHeadline("0.1.0"), "JOVRA Desktop 0.1.0");
    const std::string details = MB::aboutDetails(std::nullopt);
    EXPECT_NE(details.find("Proprietary software; all rights reserved."), std::string::npos);
    EXPECT_NE(details.find("/usr/share/doc/jovra-desktop/copyright"), std::string::npos);
    EXPECT_EQ(details.find("https://"), std::string::npos);
    EXPECT_EQ(MB::aboutDetails("https://example.org/help"), details + "\n\nhttps://example.org/help");
}

TEST(MainWindowText, ConfidenceBarThresholdsAndFill) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        FaceState face;
        float confidence;
        float fraction;
        Rgb color;
    } cases[] = {
        {FaceState::tracking, 0.6f, 0.6f, Palette::go},   {FaceState::tracking, 0.599f, 0.599f, Palette::warn},
        {FaceState::tracking, 0.3f, 0.3f, Palette::warn}, {FaceState::tracking, 0.29f, 0.29f, Palette::dim},
        {FaceState::tracking, 1.5f, 1.0f, Palette::go},   {FaceState::tracking, nan, 0.0f, Palette::dim},
        {FaceState::lost, 0.9f, 0.0f, Palette::dim},  // the last confidence is not shown
        {FaceState::searching, 0.9f, 0.0f, Palette::dim},
    };
    for (const auto& c : cases) {
        AppState s = running();
        s.face = c.face;
        s.confidence = c.confidence;
        EXPECT_EQ(MW::confidenceBar(s), (MW::Bar{c.fraction, c.color})) << c.confidence;
    }
}

TEST(MainWindowText, ButtonsAndMenuItemsFollowTheFlags) {
    AppState s = running();
    EXPECT_EQ(MW::primaryButton(s), (MW::Row{"Stop Tracking", Palette::warn}));
    EXPECT_TRUE(MW::centerButton(s).enabled);
    EXPECT_EQ(MW::pauseButton(s), (MW::Button{"Pause", false}));
    EXPECT_EQ(MB::startStop(s).title, "Stop Tracking");
    EXPECT_EQ(MB::icon(s), MB::Icon::viewfinderCircle);
    s.isCentered = true;
    s.face = FaceState::tracking;
    EXPECT_EQ(MW::pauseButton(s), (MW::Button{"Pause", true}));
    EXPECT_EQ(MB::icon(s), MB::Icon::viewfinderCircleFill);
    s.isPaused = true;
    EXPECT_EQ(MW::pauseButton(s), (MW::Button{"Resume", true}));
    EXPECT_EQ(MB::pauseResume(s), (MB::Item{"Resume", true, "Ctrl+Alt+P"}));
    EXPECT_EQ(MB::centerView(s), (MB::Item{"Center View", true, "Ctrl+Alt+C"}));
    EXPECT_EQ(MB::icon(s), MB::Icon::pauseCircle);
    EXPECT_EQ(MB::accountTitle(false), "Sign In\u2026");
    EXPECT_EQ(MB::accountTitle(true), "Account\u2026");
}

TEST(MainWindowText, SensitivityTextAndSliderSteps) {
    EXPECT_EQ(MW::sensitivityText(1.0), "1.00\u00D7");
    EXPECT_EQ(MW::sensitivityText(1.25), "1.25\u00D7");
    EXPECT_EQ(MW::sensitivityText(std::numeric_limits<double>::quiet_NaN()), "\u2014");
    EXPECT_EQ(MW::sensitivityToSlider(0.5), 0);
    EXPECT_EQ(MW::sensitivityToSlider(1.0), 10);
    EXPECT_EQ(MW::sensitivityToSlider(2.0), MW::sliderSteps);
    EXPECT_EQ(MW::sensitivityToSlider(0.1), 0);                // the slider cannot go below 0.5
    EXPECT_EQ(MW::sensitivityToSlider(3.5), MW::sliderSteps);  // nor above 2.0
    EXPECT_EQ(MW::sliderToSensitivity(20), 1.5);
    EXPECT_EQ(MW::sliderToSensitivity(31), 2.0);
    EXPECT_EQ(MW::sliderToSensitivity(-1), 0.5);
}

}  // namespace
