/*
 * Checks the analysis of the vertical speed in the last minute before touchdown. Records from
 * windowRecord pass through FlightDebrief::make, which supplies the touchdown, and then through
 * ApproachWindow::analyse, whose last argument chooses whether the window starts at the top of
 * descent. Most results are optional, and hasGap also tells whether there was enough data: it has
 * no value when the window could not be evaluated. The later tests call the static helpers
 * directly, with explicit window limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ScoringFixtures.h"
#include "scoring/ApproachWindow.h"

namespace jovra {

namespace {

using fixture::event;
using fixture::Kind;
using fixture::point;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double T = 1000;  // touchdown

// A record with 1 Hz points at the given times, V/S from `vs`, touching down at T.
FlightRecord windowRecord(
    double from, double to, const std::function<double(double)>& vs = [](double) { return -600; },
    double touchdownVs = -500) {
    std::vector<TrackSample> track;
    for (double t = from; t <= to; t += 1) track.push_back(point(t, 500 + (T - t) * 10, vs(t)));
    return fixture::record(
        track, {event(Kind::takeoff, point(0, 500, 0)), event(Kind::touchdown, point(T, 500, touchdownVs))});
}

ApproachWindow finalMinute(const FlightRecord& r) { return ApproachWindow::analyse(r, FlightDebrief::make(r), false); }

TEST(ApproachWindow, NeedsATouchdownWithFiniteReadings) {
    FlightRecord r = windowRecord(T - 60, T);
    // hasGap is an optional, so EXPECT_TRUE and EXPECT_FALSE ask whether it holds a value, not
    // whether a gap was found. Comparisons with true or false, as in FindsGaps, ask about the gap
    // itself.
    EXPECT_TRUE(finalMinute(r).hasGap);
    r.events.pop_back();
    EXPECT_EQ(finalMinute(r), ApproachWindow{});
    r = windowRecord(
        T - 60, T, [](double) { return -600; }, kNaN);
    EXPECT_FALSE(finalMinute(r).hasGap);
}

TEST(ApproachWindow, CountsUsableSamplesInTheFinalMinute) {
    struct Case {
        const char* name;
        FlightRecord record;
        std::optional<bool> hasGap;
        int sampleCount;
    };
    FlightRecord hop = windowRecord(T - 60, T);
    // Inserted between the first takeoff and the touchdown to keep the events in order of time.
    // The window then runs from T − 15 to T and holds 16 samples, fewer than the 20 needed.
    hop.events.insert(hop.events.begin() + 1, event(Kind::takeoff, point(T - 15, 650, 0)));
    FlightRecord unusable = windowRecord(T - 30, T);
    // Two of the 31 samples drop out, at T − 27 and T − 26. Their neighbours at T − 28 and T − 25
    // are 3 s apart, which is not yet a gap.
    unusable.track[3].vsFpm = kNaN;
    unusable.track[4].simTimeSec = std::numeric_limits<double>::infinity();
    // Twenty usable samples are the minimum; with 19 the count is reported as 0, not 19. The first
    // case also shows that a track starting late in the minute does not count as a gap.
    const std::vector<Case> cases = {
        {"20 samples", windowRecord(T - 19, T), false, 20},
        {"19 samples", windowRecord(T - 18, T), std::nullopt, 0},
        {"both ends belong to the window", windowRecord(T - 70, T + 10), false, 61},
        {"a takeoff 15 s before touchdown limits the window", hop, std::nullopt, 0},
        {"readings that are not finite do not count", unusable, false, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ApproachWindow w = finalMinute(c.record);
        EXPECT_EQ(w.hasGap, c.hasGap);
        EXPECT_EQ(w.sampleCount, c.sampleCount);
    }
    const ApproachWindow w = finalMinute(windowRecord(T - 70, T + 10));
    EXPECT_EQ(w.windowStartT, T - 60);
    EXPECT_EQ(w.touchdownT, T);
    EXPECT_EQ(w.touchdownVsFpm, -500);
}

TEST(ApproachWindow, FindsGaps) {
    auto withHole = [](double holeFrom, double holeTo) {
        FlightRecord r = windowRecord(T - 60, T);
        // The samples at both edges of the hole stay, so a hole from T − 30 to T − 27 removes two
        // samples and leaves a step of exactly 3 s.
        std::erase_if(r.track, [&](const TrackSample& s) { return s.simTimeSec > holeFrom && s.simTimeSec < holeTo; });
        return r;
    };
    EXPECT_EQ(finalMinute(withHole(T - 30, T - 27)).hasGap, false);  // 3 s apart
    FlightRecord half = withHole(T - 30, T - 27);
    for (auto& s : half.track)
        if (s.simTimeSec >= T - 27) s.simTimeSec += 0.5;  // 3.5 s apart
    // The touchdown moves along with the samples; otherwise the last sample would lie after it.
    half.events[1].simTimeSec += 0.5;
    EXPECT_EQ(finalMinute(half).hasGap, true);
    FlightRecord late = windowRecord(T - 60, T - 4);
    // The samples remain 1 s apart, so the gap found here is the one between the last sample and
    // the touchdown.
    for (auto& s : late.track) s.simTimeSec += 0.8;  // last sample 3.2 s before touchdown
    EXPECT_EQ(finalMinute(late).hasGap, true);
}

TEST(ApproachWindow, MediansTrendSteepestAndDeviation) {
    // 60 s split at T − 30: first half −500, second half −700, with one −900 reading twice.
    FlightRecord r = windowRecord(T - 59, T, [](double t) {
        if (t == T - 20 || t == T - 10) return -900.0;
        return t < T - 29.5 ? -500.0 : -700.0;
    });
    ApproachWindow w = finalMinute(r);
    EXPECT_EQ(w.hasGap, false);
    // The two −900 readings leave the second half's median alone, since the other 28 of its 30
    // readings are −700. The trend is the second median minus the first: −700 − (−500) = −200.
    EXPECT_EQ(w.firstHalfMedianVsFpm, -500);
    EXPECT_EQ(w.secondHalfMedianVsFpm, -700);
    EXPECT_EQ(w.trendFpm, -200);
    EXPECT_EQ(w.trend, ApproachWindow::Trend::steepening);
    EXPECT_EQ(w.steepestVsFpm, -900);
    EXPECT_EQ(w.steepestSecBeforeTouchdown, 20);  // the earlier of the two
    EXPECT_EQ(w.madVsFpm, 100);                   // median −600 (30 of each), every deviation at least 100

    // A change of −100 between the halves still counts as steady; the −200 above is steepening and
    // the +200 below easing.
    r = windowRecord(T - 59, T, [](double t) { return t < T - 29.5 ? -500.0 : -600.0; });
    EXPECT_EQ(finalMinute(r).trend, ApproachWindow::Trend::steady);
    r = windowRecord(T - 59, T, [](double t) { return t < T - 29.5 ? -700.0 : -500.0; });
    EXPECT_EQ(finalMinute(r).trend, ApproachWindow::Trend::easing);
}

TEST(ApproachWindow, TopOfDescentStartsTheEvaluatedWindow) {
    // Level at 2000 ft until `levelUntil` seconds before touchdown, then down at 600 fpm.
    auto levelThenDescent = [](double levelUntil) {
        std::vector<TrackSample> track;
        for (double t = T - 60; t <= T; t += 1) {
            const double before = T - t;
            // The level part flies at 500 + levelUntil × 10 ft, the height at which the descent
            // begins, so the altitude has no step where the two meet.
            track.push_back(before > levelUntil ? point(t, 500 + levelUntil * 10, 0)
                                                : point(t, 500 + before * 10, -600));
        }
        return fixture::record(track, {event(Kind::touchdown, point(T, 500, -600))});
    };
    FlightRecord r = levelThenDescent(40);
    ApproachWindow w = ApproachWindow::analyse(r, FlightDebrief::make(r), true);
    // The 61 samples start at T − 60, so the top of descent at T − 40 has index 20, and 41 samples
    // remain from there to the touchdown.
    EXPECT_EQ(w.windowStartT, T - 40);
    EXPECT_EQ(w.sampleCount, 41);
    EXPECT_EQ(ApproachWindow::topOfDescentIndex(ApproachWindow::samples(r, T - 60, T)), 20u);
    r = levelThenDescent(18);
    // From T − 18 there are 19 samples, one too few, while the full minute still has enough.
    EXPECT_FALSE(ApproachWindow::analyse(r, FlightDebrief::make(r), true).hasGap);
    EXPECT_TRUE(ApproachWindow::analyse(r, FlightDebrief::make(r), false).hasGap);

    // Sinking at 15 fpm still counts as level; the highest of equal altitudes is the later.
    std::vector<TrackSample> s{point(0, 1000, 0), point(1, 1000, 0), point(3, 999.5, -15), point(4, 990, -570)};
    EXPECT_EQ(ApproachWindow::topOfDescentIndex(s), 2u);
    s[1].altFt = kNaN;
    EXPECT_EQ(ApproachWindow::topOfDescentIndex(s), 0u);  // the walk stops at an unknown altitude
    for (auto& p : s) p.altFt = kNaN;
    EXPECT_FALSE(ApproachWindow::topOfDescentIndex(s));
}

TEST(ApproachWindow, LateStartAndReadingAge) {
    FlightRecord r = windowRecord(T - 57, T);
    // The minute should start at T − 60 and the first reading comes at T − 57.
    EXPECT_EQ(ApproachWindow::lateStartSec(r, T), 3);
    EXPECT_EQ(ApproachWindow::lastReadingAge(r, T - 57, T), 3);  // nothing before: since W0
    EXPECT_EQ(ApproachWindow::lastReadingAge(r, T - 40, T), 1);  // since the reading a second before
    // The track starts at T − 57, so index 16 is T − 41. Without it the last reading before T − 40
    // is the one at T − 42.
    r.track[16].altFt = kNaN;                                    // at T − 41: no altitude, no reading
    EXPECT_EQ(ApproachWindow::lastReadingAge(r, T - 40, T), 2);
    // No reading up to the touchdown means there is no delay to report.
    EXPECT_FALSE(ApproachWindow::lateStartSec(windowRecord(T + 1, T + 5), T));
}

TEST(ApproachWindow, PeakReadingsAndCoverage) {
    FlightRecord r = windowRecord(T - 5, T);
    EXPECT_FALSE(ApproachWindow::peaksCoverWindow(r, T - 5, T));
    // Gives each sample a peak of −650 half a second before its own time. The touchdown event
    // carries a peak of its own, because the last stretch up to T is covered by it.
    for (auto& s : r.track) {
        s.vsPeakFpm = s.vsFpm - 50;
        s.vsPeakSimTimeSec = s.simTimeSec - 0.5;
    }
    r.events[1].sample.vsPeakFpm = -800;
    r.events[1].sample.vsPeakSimTimeSec = T - 0.25;
    EXPECT_TRUE(ApproachWindow::peaksCoverWindow(r, T - 5, T));
    EXPECT_FALSE(ApproachWindow::peaksCoverWindow(r, T - 5, T - 1));  // must end at the touchdown
    r.track[0].vsPeakFpm.reset();                                     // the window's own start is not needed
    EXPECT_TRUE(ApproachWindow::peaksCoverWindow(r, T - 5, T));
    // From here the peak at T − 4.5 has no usable time, which is enough to break the coverage.
    r.track[1].vsPeakSimTimeSec = kNaN;
    EXPECT_FALSE(ApproachWindow::peaksCoverWindow(r, T - 5, T));

    const auto peaks = ApproachWindow::peakReadings(r, T - 3.5, T);
    // Pairs of vertical speed and time. The limit T − 3.5 is included, and the event's peak at T −
    // 0.25 follows those of the track.
    const std::vector<std::pair<double, double>> expected{
        {-650, T - 3.5}, {-650, T - 2.5}, {-650, T - 1.5}, {-650, T - 0.5}, {-800, T - 0.25}};
    EXPECT_EQ(peaks, expected);
}

}  // namespace

}  // namespace jovra
