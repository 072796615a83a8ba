// The application against the hosted plug-in flying the scripted circuit, tracking
// the face clip. The hot key for Center View is typed with xdotool, so this program
// runs on an X server of its own.
#include "AppProcessFixture.h"

namespace jovra {
namespace {

TEST_F(AppProcess, TracksTheFaceAndStoresTheScoredCircuit) {
    if (std::system("command -v xdotool >/dev/null") != 0 || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs xdotool and an X display of its own";
    const double seconds = prepare(circuit());
    startLink();
    launch(true);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());

    // Parked: press Center View until the tracked face moves the view.
    auto lastPress = std::chrono::steady_clock::time_point{};
    const bool posesFlow = realTime(patience(), [&] {
        if (trackedPoses.load() > 30 && host.logged("eye reference captured")) return true;
        if (trackedPoses.load() == 0 && std::chrono::steady_clock::now() - lastPress > std::chrono::seconds(1)) {
            lastPress = std::chrono::steady_clock::now();
            EXPECT_EQ(std::system("xdotool key ctrl+alt+c"), 0);
        }
        return false;
    });
    ASSERT_TRUE(posesFlow) << "no tracked pose reached the plug-in";
    // The pilot in the clip nods and turns by a few degrees; the view follows
    // with the plug-in's gains and never leaves its clamps.
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    realTime(5, [&] {
        const float metres[] = {head("x") - eye("X"), head("y") - eye("Y"), head("z") - eye("Z")};
        for (float m : metres) EXPECT_LE(std::fabs(m), 0.35f + 1e-5f);
        const float degrees[] = {head("psi"), head("the"), head("phi")};
        for (int i = 0; i < 3; ++i) {
            EXPECT_LE(std::fabs(degrees[i]), 80.0f + 1e-4f);
            low[i] = std::min(low[i], degrees[i]);
            high[i] = std::max(high[i], degrees[i]);
        }
        return false;
    });
    float moved = 0;
    for (int i = 0; i < 3; ++i) moved = std::max(moved, high[i] - low[i]);
    EXPECT_GT(moved, 2.0f) << "the view hardly moved";

    flyFast(seconds);
    ASSERT_TRUE(appRunning());
    ASSERT_TRUE(awaitCompletedFlight()) << "no flight stored";
    expectNothingDropped();
    quit();
    expectCircuitStored(store);
}

TEST_F(AppProcess, AFlightSurvivesTheApplicationBeingKilledMidAir) {
    // A flight stored before must come through untouched.
    const fs::path earlier = fs::path(JOVRA_FIXTURES_DIR) / "flight/minimal.json";
    const auto loaded = store.load(earlier);
    ASSERT_TRUE(std::holds_alternative<FlightRecord>(loaded));
    const fs::path kept = store.fileFor(std::get<FlightRecord>(loaded).id);
    fs::create_directories(kept.parent_path());
    fs::copy_file(earlier, kept);

    const double seconds = prepare(circuit());
    startLink();
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    flyFast(220);  // on the downwind leg
    ASSERT_TRUE(realTime(patience(), [&] { return fs::exists(store.inProgressURL); })) << "no checkpoint of the flight";
    kill(SIGKILL);

    // The simulator flies on while nothing listens, then the pilot starts the
    // application again: a gap this short lets the recorder resume the flight.
    runLine("frames 300 0.0166667");
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    flyFast(seconds);
    ASSERT_TRUE(awaitCompletedFlight()) << "the flight was not stored";
    expectNothingDropped();
    quit();
    expectCircuitStored(store, 1);
    EXPECT_EQ(readFile(kept), readFile(earlier));
}

}  // namespace
}  // namespace jovra
