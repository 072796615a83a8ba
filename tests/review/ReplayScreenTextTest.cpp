/*
 * Pins the sentences, captions and readouts of the replay screen, and the arithmetic that ties a
 * time in the replay window to a place on the scrub track. Small builders make a window and a
 * track sample; the text functions take these with the shown time and derive what is displayed.
 * Signed times count from the touchdown, the elapsed clock from the window's start, and the two
 * are rounded separately. A missing sample stands for a moment without recorded data.
 */
#include "review/ReplayScreenText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace jovra;
namespace R = ReplayScreenText;

// The anchor follows from whether a touchdown time is given, so the two agree in every window
// built here.
ApproachReplay window(double startT, double endT, std::optional<double> touchdownT) {
    ApproachReplay r;
    r.startT = startT;
    r.endT = endT;
    r.touchdownT = touchdownT;
    r.anchor = touchdownT ? ApproachReplay::Anchor::touchdown : ApproachReplay::Anchor::endOfRecording;
    return r;
}

TrackSample sample(double t, double alt, double ias) {
    TrackSample s;
    s.simTimeSec = t;
    s.altFt = alt;
    s.iasKt = ias;
    return s;
}

TEST(ReplayScreenText, NotesExplainShortAndGappyWindows) {
    EXPECT_EQ(R::notes(window(0, 40, std::nullopt)),
              "No touchdown was recorded, so this replays the whole 0:40 recording.");
    // 58.5 seconds already passes as a minute, while the 40 seconds above are given as a length.
    EXPECT_EQ(R::notes(window(0, 58.5, std::nullopt)),
              "No touchdown was recorded, so this replays the last minute of the recording.");
    auto outside = window(0, 60, std::nullopt);
    outside.touchdownOutsideTrack = true;
    EXPECT_EQ(R::notes(outside),
              "The recorded touchdown falls outside the recorded track, so this replays the last minute of the "
              "recording.");

    // The 0:42 runs from the window's start to the touchdown, 142 - 100, and leaves out the 28
    // seconds after it.
    auto late = window(100, 170, 142);
    late.startsLate = true;
    EXPECT_EQ(R::notes(late), "Recorded data covers only the last 0:42 before touchdown.");
    late.gaps.push_back({120, 126});
    EXPECT_EQ(R::notes(late),
              "Recorded data covers only the last 0:42 before touchdown. Telemetry stopped during this approach. "
              "Nothing is shown where no data was recorded.");
    EXPECT_EQ(R::notes(window(0, 90, 60)), "");
}

TEST(ReplayScreenText, ChartCaptionCountsFromTouchdown) {
    const auto replay = window(0, 90, 60);
    // 0.4 seconds after the touchdown rounds to zero, which reads as the word instead of a signed
    // time.
    EXPECT_EQ(R::chartCaption(replay, 60.4), "TOUCHDOWN");
    EXPECT_EQ(R::chartCaption(replay, 55), "TDN \u22120:05");
    EXPECT_EQ(R::chartCaption(replay, 102), "TDN +0:42");
    EXPECT_EQ(R::chartCaption(window(0, 40, std::nullopt), 10), "END OF RECORDING");
    EXPECT_EQ(R::chartSummary(replay), "Altitude over the replayed approach; touchdown 1:00 in.");
    auto gappy = window(0, 40, std::nullopt);
    gappy.gaps.push_back({10, 20});
    EXPECT_EQ(R::chartSummary(gappy), "Altitude over the replayed approach; includes a telemetry gap.");
}

// The caption and the slider count from the touchdown itself, not from the rounded
// ELAPSED clock: a touchdown a fraction past a whole second still reads TOUCHDOWN for
// the half second either side of it, and ELAPSED may then be a second on.
TEST(ReplayScreenText, CaptionAndSliderCountFromTheTouchdownItself) {
    // Rounding the difference is not the same as subtracting rounded times: for 59.4 and 101.6 the
    // difference 42.2 gives 0:42, while 102 - 59 would give 0:43. Exactly half a second rounds
    // away from the touchdown on both sides; the quarter values hit that half without binary
    // rounding error.
    struct Case {
        double touchdownT, shown;
        const char* elapsed;
        const char* caption;
        const char* spoken;  // the countdown in the accessibility text
    } cases[] = {
        {60.3, 60.5, "1:01", "TOUCHDOWN", ", at touchdown,"},
        {60.3, 60.7, "1:01", "TOUCHDOWN", ", at touchdown,"},
        {60.25, 59.8, "1:00", "TOUCHDOWN", ", at touchdown,"},
        {60.25, 60.75, "1:01", "TDN +0:01", ", 1 seconds after touchdown,"},
        {60.25, 59.75, "1:00", "TDN \u22120:01", ", 1 seconds before touchdown,"},
        {59.6, 30.4, "0:30", "TDN \u22120:29", ", 29 seconds before touchdown,"},
        {59.4, 101.6, "1:42", "TDN +0:42", ", 42 seconds after touchdown,"},
        {60, 55, "0:55", "TDN \u22120:05", ", 5 seconds before touchdown,"},
    };
    for (const auto& c : cases) {
        const auto replay = window(0, 120, c.touchdownT);
        const std::string label = std::to_string(c.touchdownT) + " " + std::to_string(c.shown);
        EXPECT_EQ(R::readouts(replay, c.shown, std::nullopt)[0].value, c.elapsed) << label;
        EXPECT_EQ(R::chartCaption(replay, c.shown), c.caption) << label;
        EXPECT_NE(R::positionDescription(replay, c.shown, std::nullopt).find(c.spoken), std::string::npos) << label;
    }
}

TEST(ReplayScreenText, PositionDescriptionAndReadouts) {
    const auto replay = window(0, 90, 60);
    // 1234.4 rounds down to 1,234 and 132.5 up to 133.
    EXPECT_EQ(R::positionDescription(replay, 59, sample(59, 1234.4, 132.5)),
              "0:59 of 1:30, 1 seconds before touchdown, 1,234 feet indicated, 133 knots indicated airspeed");
    EXPECT_EQ(R::positionDescription(replay, 60.2, sample(60, 20, 128)),
              "1:00 of 1:30, at touchdown, 20 feet indicated, 128 knots indicated airspeed");
    EXPECT_EQ(R::positionDescription(replay, 75, std::nullopt),
              "1:15 of 1:30, 15 seconds after touchdown, no data recorded");

    // Without a sample the elapsed time still shows, and the other two readouts turn into dashes.
    const auto inGap = R::readouts(replay, 75, std::nullopt);
    ASSERT_EQ(inGap.size(), 3u);
    EXPECT_EQ(inGap[0], (R::Readout{"ELAPSED", "1:15", "/ 1:30"}));
    EXPECT_EQ(inGap[1].value, "\u2014");
    EXPECT_EQ(inGap[2].value, "\u2014");
    EXPECT_EQ(R::readouts(replay, 59, sample(59, 1234.4, 132.5))[1], (R::Readout{"ALT", "1,234", "FT IND"}));
    // The chart uses the sample's own time where there is one, 59 and not 59.7, and the shown time
    // otherwise.
    EXPECT_EQ(R::chartTime(std::nullopt, 75), 75);
    EXPECT_EQ(R::chartTime(sample(59, 0, 0), 59.7), 59);
}

TEST(ReplayScreenText, ScrubFractionAndShownTimeStayInsideTheWindow) {
    const auto replay = window(100, 200, std::nullopt);
    EXPECT_EQ(R::scrubFraction(replay, 150), 0.5);
    EXPECT_EQ(R::scrubFraction(replay, 300), 1);
    EXPECT_EQ(R::scrubFraction(replay, 0), 0);
    // A window of zero length has no span to divide by and gives 0.
    EXPECT_EQ(R::scrubFraction(window(100, 100, std::nullopt), 100), 0);
    EXPECT_EQ(R::shownTime(replay, 250), 200);
    EXPECT_EQ(R::shownTime(replay, std::nan("")), 100);
}

// The thumb is drawn whole on the track at both ends, and a press finds the
// position whose thumb sits under it.
TEST(ReplayScreenText, ScrubThumbStaysOnTheTrack) {
    const double d = R::kScrubThumbDiameter;
    for (double width : {300.0, 40.0, 12.5}) {
        // Fractions outside 0 to 1 and NaN must still leave the thumb on the track, but the way
        // back from centre to fraction is checked just for 0 to 1.
        for (double f : {0.0, 0.25, 0.5, 1.0, -1.0, 2.0, std::nan("")}) {
            const double centre = R::scrubThumbCentre(width, f);
            EXPECT_GE(centre - d / 2, 0) << width << " " << f;
            EXPECT_LE(centre + d / 2, width) << width << " " << f;
            if (f >= 0 && f <= 1) EXPECT_NEAR(R::scrubFractionAt(width, centre), f, 1e-9) << width << " " << f;
        }
    }
    EXPECT_EQ(R::scrubThumbCentre(300, 0), d / 2);
    EXPECT_EQ(R::scrubThumbCentre(300, 1), 300 - d / 2);
    // Presses at the very edges lie half a thumb outside the centre's travel and are limited to 0
    // and 1.
    EXPECT_EQ(R::scrubFractionAt(300, 0), 0);
    EXPECT_EQ(R::scrubFractionAt(300, 300), 1);
    EXPECT_EQ(R::scrubThumbCentre(8, 1), 4);  // narrower than the thumb: centred
}

}  // namespace
