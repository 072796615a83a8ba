#include "flightbar/FlightBarStatus.h"

#include <gtest/gtest.h>

namespace {

using namespace jovra;
using namespace jovra::FlightBarStatus;
using Kind = BlackBoxStatus::Kind;

AppState state(bool running, bool centred, bool paused, FaceState face, LinkState link) {
    AppState s;
    s.isRunning = running;
    s.isCentered = centred;
    s.isPaused = paused;
    s.face = face;
    s.link = link;
    return s;
}

// While the camera is down the row says so in the camera notice's words and offers
// no Center; every other state keeps its usual texts.
TEST(FlightBarStatusTest, CameraDownRowsTellWhyAndOfferNoCenter) {
    using K = CameraStatus::Kind;
    using F = FaceState;
    using L = LinkState;
    struct Case {
        CameraStatus camera;
        AppState app;
        Display want;
        const char* help;
    } cases[] = {
        {CameraStatus::of(K::noCamera),
         state(true, false, false, F::searching, L::idle),
         {"NO CAMERA", Tone::warn, Tone::go, "CENTER", std::nullopt, "PAUSE", false, false, false},
         "No camera found."},
        {CameraStatus::failed("The camera stopped."),
         state(true, true, false, F::lost, L::connected),
         {"CAMERA STOPPED", Tone::warn, Tone::go, "CENTER", std::nullopt, "PAUSE", true, false, false},
         "The camera stopped."},
        {CameraStatus::failed("The camera could not be opened."),
         state(true, false, false, F::searching, L::idle),
         {"CAMERA STOPPED", Tone::warn, Tone::go, "CENTER", std::nullopt, "PAUSE", false, false, false},
         "The camera could not be opened."},
        {CameraStatus::failed(""),
         state(true, true, true, F::tracking, L::notResponding),
         {"CAMERA STOPPED", Tone::warn, Tone::warn, "CENTER", std::nullopt, "RESUME", true, true, false},
         "The camera stopped."},
        {CameraStatus::of(K::disconnected),
         state(true, false, false, F::lost, L::idle),
         {"CAMERA DISCONNECTED", Tone::warn, Tone::go, "CENTER", std::nullopt, "PAUSE", false, false, false},
         "Camera disconnected. Tracking resumes when it returns."},
        // Not down: the usual row.
        {CameraStatus::of(K::starting),
         state(true, false, false, F::searching, L::idle),
         {"SEARCHING", Tone::dim, Tone::go, "CENTER", Tone::warn, "PAUSE", false, false},
         "Sit as you fly, look at the screen, then press Center"},
        {CameraStatus::live("Cam"),
         state(true, true, false, F::lost, L::connected),
         {"FACE LOST", Tone::warn, Tone::go, "CENTER", std::nullopt, "PAUSE", true, false},
         "Face lost \u2014 look at the screen. The view eases to neutral."},
        {CameraStatus::of(K::off),
         state(false, false, false, F::searching, L::idle),
         {"OFF", Tone::dim, Tone::go, "START", Tone::jovraLight, "PAUSE", false, false},
         "Not tracking \u00B7 press Start"},
    };
    for (auto c : cases) {
        c.app.camera = c.camera;
        EXPECT_EQ(display(c.app, true), c.want) << c.help;
        EXPECT_EQ(helpText(c.app), c.help);
    }
}

TEST(FlightBarStatusTest, FreshnessIsStrictlyUnderOneAndAHalfSeconds) {
    FlightFeed::Snapshot flight;
    EXPECT_FALSE(xplaneFresh(flight, 10));
    flight.statusAt = 8.6;
    EXPECT_TRUE(xplaneFresh(flight, 10));
    flight.statusAt = 8.5;
    EXPECT_FALSE(xplaneFresh(flight, 10));
}

TEST(FlightBarStatusTest, StatusRuleRows) {
    using F = FaceState;
    using L = LinkState;
    struct Case {
        AppState app;
        bool fresh;
        Display want;
        const char* help;
        const char* xplaneHelp;
    } cases[] = {
        {state(false, false, false, F::searching, L::idle),
         true,
         {"OFF", Tone::dim, Tone::go, "START", Tone::jovraLight, "PAUSE", false, false},
         "Not tracking \u00B7 press Start",
         "X-Plane is sending flight data"},
        {state(true, false, false, F::lost, L::connected),
         false,
         {"SEARCHING", Tone::dim, Tone::dim, "CENTER", Tone::warn, "PAUSE", false, false},
         "Sit as you fly, look at the screen, then press Center",
         "Waiting for X-Plane and the JOVRA add-on"},
        {state(true, false, false, F::tracking, L::idle),
         false,
         {"READY", Tone::dim, Tone::dim, "CENTER", Tone::warn, "PAUSE", false, false},
         "Sit as you fly, look at the screen, then press Center",
         "Waiting for X-Plane and the JOVRA add-on"},
        // Once centred the dot follows the link, not freshness.
        {state(true, true, true, F::tracking, L::notResponding),
         true,
         {"PAUSED", Tone::jovraLight, Tone::warn, "CENTER", std::nullopt, "RESUME", true, true},
         "Paused \u00B7 X-Plane holds the view \u00B7 Ctrl+Alt+P to resume",
         "No reply \u2014 is X-Plane running with the JOVRA add-on?"},
        {state(true, true, false, F::searching, L::waiting),
         true,
         {"TRACKING", Tone::go, Tone::dim, "CENTER", std::nullopt, "PAUSE", true, false},
         "Looking for your face",
         "Connecting to X-Plane\u2026"},
        {state(true, true, false, F::lost, L::connected),
         false,
         {"FACE LOST", Tone::warn, Tone::go, "CENTER", std::nullopt, "PAUSE", true, false},
         "Face lost \u2014 look at the screen. The view eases to neutral.",
         "X-Plane connected"},
        {state(true, true, false, F::tracking, L::updateRequired),
         true,
         {std::nullopt, Tone::dim, Tone::warn, "CENTER", std::nullopt, "PAUSE", true, false},
         "Tracking",
         "Update the JOVRA add-on \u2014 protocol mismatch"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display(c.app, c.fresh), c.want) << c.help;
        EXPECT_EQ(helpText(c.app), c.help);
        EXPECT_EQ(xplaneHelpText(c.app, c.fresh), c.xplaneHelp);
    }
    EXPECT_EQ(primaryHelpText(state(true, false, false, F::lost, L::idle)), "Center View \u2014 Ctrl+Alt+C");
    EXPECT_EQ(primaryHelpText(AppState{}), "Start tracking");
}

TEST(FlightBarStatusTest, BlackBoxChip) {
    EXPECT_EQ(blackBoxChip({Kind::finalising, 65}, true), (BlackBoxChip{"FINALISING 01:05", Tone::jovraLight, false}));
    EXPECT_EQ(blackBoxChip({Kind::finalising, -3}, true)->text, "FINALISING 00:00");
    EXPECT_EQ(blackBoxChip({Kind::finalising, 6000}, true)->text, "FINALISING 100:00");
    const auto recorded = blackBoxChip({Kind::recorded, 0}, true);
    EXPECT_EQ(recorded, (BlackBoxChip{"FLIGHT RECORDED", Tone::go, true}));
    EXPECT_EQ(blackBoxHelpText(*recorded), "Black box: flight recorded. Open Pilot Review.");
    EXPECT_FALSE(blackBoxChip({Kind::recorded, 0}, false));
    EXPECT_FALSE(blackBoxChip({Kind::idle, 0}, true));
}

}  // namespace
