/*
 * Checks how implausible vertical speeds in a track are found, reported and replaced. Each test
 * builds a short track with known altitudes, passes it to sanitised, and compares both the list of
 * ignored readings and the cleaned copy of the record. The yardstick is the climb or descent that
 * neighbouring altitudes give, which derivedVerticalSpeed is tested for by itself;
 * verticalSpeedRange is tested on raw readings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ScoringFixtures.h"
#include "scoring/TrackSanity.h"

namespace jovra {

namespace {

using fixture::point;
using Reason = IgnoredReading::Reason;
// NaN is unequal even to itself, so expectations about it need std::isnan instead of a comparison.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Three points 3 s apart whose altitudes climb at `derivedFpm`; the middle one reads `v`.
std::vector<TrackSample> threePoints(double derivedFpm, double v, double t0 = 100) {
    // Three seconds are a twentieth of a minute: 1000 fpm gives 50 ft per step. The outer points
    // read the derived speed itself, so only the middle one can be rejected.
    const double step = derivedFpm / 20;  // feet per 3 s
    return {point(t0, 1000, derivedFpm), point(t0 + 3, 1000 + step, v), point(t0 + 6, 1000 + 2 * step, derivedFpm)};
}

struct VsCase {
    const char* name;
    std::vector<TrackSample> track;
    std::optional<std::vector<double>> pauses;
    std::vector<IgnoredReading> ignored;
    std::size_t checked;  // the point whose cleaned vsFpm is compared
    double cleanVs;
};

TEST(TrackSanity, JudgesVerticalSpeedReadings) {
    // A reading of 3900 against a derived 1000 is 2900 off and stays; 4100 is 3100 off and becomes
    // 1000. In the steep descent −9500 stays although it is 4500 off. A pause shortly before
    // changes the reason given, not the outcome. With no neighbour close enough to derive from,
    // the reading itself is held to 3000, and its replacement comes from the nearest finite
    // reading, or is 0 if there is none.
    const std::vector<VsCase> cases = {
        {"within 3000 of the derived climb", threePoints(1000, 3900), {}, {}, 1, 3900},
        {"more than 3000 off", threePoints(1000, 4100), {}, {{103, 4100, Reason::implausible}}, 1, 1000},
        {"steep descent widens the tolerance", threePoints(-5000, -9500), {}, {}, 1, -9500},
        {"steep descent, wrong sign", threePoints(-5000, 1000), {}, {{103, 1000, Reason::implausible}}, 1, -5000},
        {"pause 2.5 s before",
         threePoints(1000, 4100),
         std::vector<double>{100.5},
         {{103, 4100, Reason::simPaused}},
         1,
         1000},
        {"pause 3.5 s before",
         threePoints(1000, 4100),
         std::vector<double>{99.5},
         {{103, 4100, Reason::implausible}},
         1,
         1000},
        {"single point above 3000", {point(5, 1000, 3500)}, {}, {{5, 3500, Reason::dataGap}}, 0, 0},
        {"single point within 3000", {point(5, 1000, 2500)}, {}, {}, 0, 2500},
        {"isolated point takes the nearer neighbour",
         {point(0, 1000, -700), point(10, 1000, 4000), point(14, 1000, -300)},
         {},
         {{10, 4000, Reason::dataGap}},
         1,
         -300},
        {"isolated point, neighbours equally far: the earlier",
         {point(0, 1000, -700), point(10, 1000, 4000), point(20, 1000, -300)},
         {},
         {{10, 4000, Reason::dataGap}},
         1,
         -700},
        {"isolated point, earlier neighbour not finite",
         {point(0, 1000, kNaN), point(10, 1000, 4000), point(20, 1000, -300)},
         {},
         {{10, 4000, Reason::dataGap}},
         1,
         -300},
        {"not a number is left alone", threePoints(1000, kNaN), {}, {}, 1, kNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlightRecord r = fixture::record(c.track);
        // An unset list and a given one both occur in the table; record itself sets no pauses.
        r.simPauses = c.pauses;
        const SanitisedRecord out = sanitised(r);
        // Compares time, raw value and reason together, and so also that nothing else was
        // reported.
        EXPECT_EQ(out.ignored, c.ignored);
        const double got = out.record.track[c.checked].vsFpm;
        if (std::isnan(c.cleanVs))
            EXPECT_TRUE(std::isnan(got));
        else
            EXPECT_DOUBLE_EQ(got, c.cleanVs);
        // Only vertical speeds ever change.
        for (std::size_t i = 0; i < r.track.size(); ++i) {
            // Takes the original point with just the cleaned speed put in, so a change to any
            // other field breaks the equality.
            TrackSample expected = r.track[i];
            expected.vsFpm = out.record.track[i].vsFpm;
            // A NaN speed would make even identical points compare unequal.
            if (!std::isnan(expected.vsFpm)) {
                EXPECT_EQ(out.record.track[i], expected);
            }
        }
    }
}

TEST(TrackSanity, JudgesPeakReadingsAgainstTheIntervalTheyCameFrom) {
    // Altitudes: level from 100 to 101, then a 1200 fpm climb to 104.
    std::vector<TrackSample> track{point(100, 1000, 0), point(101, 1000, 0), point(104, 1060, 1200)};
    track[2].vsPeakFpm = 4500;  // 3300 off the 1200 fpm of its interval
    track[2].vsPeakSimTimeSec = 103.5;
    track[1].vsPeakFpm = 2900;  // within 3000 of level flight
    track[1].vsPeakSimTimeSec = 100.5;
    FlightRecord r = fixture::record(track);
    SanitisedRecord out = sanitised(r);
    // A peak is reported at its own time, 103.5, not at its point's 104.
    EXPECT_EQ(out.ignored, (std::vector<IgnoredReading>{{103.5, 4500, Reason::implausible}}));
    EXPECT_EQ(out.record.track[2].vsPeakFpm, 1200);
    // The replaced peak keeps its time; only the value is corrected.
    EXPECT_EQ(out.record.track[2].vsPeakSimTimeSec, 103.5);
    EXPECT_EQ(out.record.track[1].vsPeakFpm, 2900);

    // Both readings of one point wrong: one entry (for vsFpm), both replaced.
    r.track[2].vsFpm = -5000;
    out = sanitised(r);
    ASSERT_EQ(out.ignored.size(), 1u);
    EXPECT_EQ(out.ignored[0], (IgnoredReading{104, -5000, Reason::implausible}));
    EXPECT_EQ(out.record.track[2].vsPeakFpm, 1200);

    // A peak on the first point is judged against the forward-looking derived value.
    FlightRecord first = fixture::record({point(0, 1000, 600), point(2, 1020, 600)});
    first.track[0].vsPeakFpm = 3700;  // derived +600: 3100 off
    out = sanitised(first);
    // This peak has no time of its own, so the entry carries the point's time, 0.
    EXPECT_EQ(out.ignored, (std::vector<IgnoredReading>{{0, 3700, Reason::implausible}}));
    EXPECT_EQ(out.record.track[0].vsPeakFpm, 600);
    EXPECT_FALSE(out.record.track[0].vsPeakSimTimeSec);

    // Nothing to judge a wild peak against: it is dropped, time and all.
    FlightRecord alone = fixture::record({point(0, 1000, 0)});
    alone.track[0].vsPeakFpm = -3200;
    alone.track[0].vsPeakSimTimeSec = -0.5;
    // The pause lies 2.5 s before the peak at −0.5, close enough to be named as the reason.
    alone.simPauses = std::vector<double>{-3.0};
    out = sanitised(alone);
    EXPECT_EQ(out.ignored, (std::vector<IgnoredReading>{{-0.5, -3200, Reason::simPaused}}));
    // A lone point offers no derived speed to put in, so the value is removed; a time left without
    // a value would mean nothing.
    EXPECT_FALSE(out.record.track[0].vsPeakFpm);
    EXPECT_FALSE(out.record.track[0].vsPeakSimTimeSec);
}

TEST(TrackSanity, DerivedVerticalSpeedUsesNeighboursWithinThreeSeconds) {
    const std::vector<TrackSample> track{point(0, 1000, 0), point(3, 1030, 0), point(6.5, 1100, 0),
                                         point(6.5, 1200, 0)};
    // A neighbour exactly 3 s away still counts: 30 ft in 3 s is 600 fpm.
    EXPECT_EQ(derivedVerticalSpeed(track, 0), 600);  // forward only
    EXPECT_EQ(derivedVerticalSpeed(track, 1), 600);  // backward only: the next is 3.5 s on
    // Two points at the same time would mean dividing by zero, so such a pair gives no speed.
    EXPECT_FALSE(derivedVerticalSpeed(track, 2));    // the previous is too far, the next has the same time
    EXPECT_FALSE(derivedVerticalSpeed(fixture::record({point(0, 1000, 0)}).track, 0));
}

TEST(TrackSanity, VerticalSpeedRangeSkipsNonFiniteReadings) {
    FlightRecord r = fixture::record({point(0, 1000, -800), point(1, 1000, kNaN), point(2, 1000, 300)});
    // The peak exceeds the point's own reading of 300 and so sets the upper end: peaks count
    // towards the range as well.
    r.track[2].vsPeakFpm = 1200;
    // Were the infinite peak not skipped, it would become the lower end in place of −800.
    r.track[0].vsPeakFpm = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(verticalSpeedRange(r), (std::pair<double, double>{-800, 1200}));

    // An empty track passes through unchanged, and its range is empty rather than 0 to 0.
    const FlightRecord empty = fixture::record({});
    const SanitisedRecord out = sanitised(empty);
    EXPECT_EQ(out.record, empty);
    EXPECT_TRUE(out.ignored.empty());
    EXPECT_FALSE(verticalSpeedRange(empty));
}

}  // namespace

}  // namespace jovra
