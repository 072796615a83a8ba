#include "review/ReviewPaneText.h"

#include <gtest/gtest.h>

#include "review/ReviewScreen.h"

namespace {

using namespace jovra;
namespace T = ReviewPaneText;
using Kind = ReviewScreen::Kind;

WallDate at(const char* text) { return *parseInternetDate(text); }

Uuid id(int n) {
    Uuid u;
    u.bytes[15] = static_cast<std::uint8_t>(n);
    return u;
}

TEST(ReviewScreen, OperationsLeadWhereTheLinksSay) {
    const struct {
        ReviewScreen screen;
        Kind kind;
        bool fromHistory;
        const char* backTitle;
    } cases[] = {
        {ReviewScreen::summary(), Kind::summary, false, "REVIEW"},
        {ReviewScreen::rating(), Kind::rating, false, "REVIEW"},
        {ReviewScreen::history(), Kind::history, false, "REVIEW"},
        {ReviewScreen::lastFlight(id(1)), Kind::flight, false, "REVIEW"},
        {ReviewScreen::fromHistoryRow(id(1)), Kind::flight, true, "HISTORY"},
        {ReviewScreen::leavingFlight(true), Kind::history, false, "REVIEW"},
        {ReviewScreen::leavingFlight(false), Kind::summary, false, "REVIEW"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.screen.kind, c.kind);
        EXPECT_EQ(c.screen.fromHistory, c.fromHistory);
        EXPECT_EQ(c.screen.backTitle(), c.backTitle);
    }
    // Flight screens differ by flight and by where they were opened from.
    EXPECT_EQ(ReviewScreen::lastFlight(id(1)), ReviewScreen::lastFlight(id(1)));
    EXPECT_NE(ReviewScreen::lastFlight(id(1)), ReviewScreen::lastFlight(id(2)));
    EXPECT_NE(ReviewScreen::lastFlight(id(1)), ReviewScreen::fromHistoryRow(id(1)));
    EXPECT_NE(ReviewScreen::history(), ReviewScreen::summary());
}

TEST(ReviewPaneText, EmptyMessageFollowsTheBlackBox) {
    const std::string finalising = "Black box: finalising, ";
    const struct {
        BlackBoxState box;
        bool recording;
        std::string message;
    } cases[] = {
        {BlackBoxState::finalising(75), false,
         "Black box: finalising, 01:15. Remain stopped while JOVRA completes your flight record."},
        {BlackBoxState::finalising(-4), true,
         "Black box: finalising, 00:00. Remain stopped while JOVRA completes your flight record."},
        {BlackBoxState::idle(), true,
         "Recording this flight. Your review appears after you land and stop for a minute."},
        {BlackBoxState::recordedState(), true,
         "Recording this flight. Your review appears after you land and stop for a minute."},
        {BlackBoxState::recordedState(), false,
         "Each flight is recorded from takeoff to landing, with nothing to press. Your Pilot Rating appears after "
         "your first scored landing."},
    };
    for (const auto& c : cases) {
        PilotReview::Summary s;
        s.blackBox = c.box;
        s.recording = c.recording;
        EXPECT_EQ(T::emptyMessage(s), c.message);
        EXPECT_EQ(T::finalisingCountdown(s).has_value(), c.box.kind == BlackBoxState::Kind::finalising);
    }
}

TEST(ReviewPaneText, RatingBasisAndDelta) {
    PilotReview::Summary::Rating r;
    r.isProvisional = true;
    r.scoredFlights = 2;
    r.provisionalUntil = 5;
    EXPECT_EQ(T::ratingBasis(r), "PROVISIONAL \u00b7 2 OF 5 SCORED FLIGHTS");
    r.isProvisional = false;
    r.windowCount = 5;
    EXPECT_EQ(T::ratingBasis(r), "BASED ON YOUR LAST 5 ELIGIBLE FLIGHTS");

    EXPECT_EQ(T::ratingDelta(3), "\u25b2 3");
    EXPECT_EQ(T::ratingDelta(-4), "\u25bc 4");
    EXPECT_EQ(T::ratingDelta(0), std::nullopt);
    EXPECT_EQ(T::ratingDelta(std::nullopt), std::nullopt);
    EXPECT_EQ(T::ratingDelta(std::numeric_limits<int>::min()), "\u25bc 2147483648");
}

TEST(ReviewPaneText, DateLabelNamesTodayAndYesterdayByTheCalendar) {
    const auto dates = makeIcuReviewDateFormat("en_GB", "Europe/Zurich");
    const WallDate now = at("2026-03-05T14:00:00+01:00");
    const struct {
        const char* date;
        const char* label;
    } cases[] = {
        {"2026-03-05T09:05:00+01:00", "TODAY 09:05"},     {"2026-03-05T00:00:00+01:00", "TODAY 00:00"},
        {"2026-03-04T23:59:00+01:00", "YESTERDAY 23:59"}, {"2026-03-04T00:01:00+01:00", "YESTERDAY 00:01"},
        {"2026-03-03T07:30:00+01:00", "3 MAR 07:30"},
    };
    for (const auto& c : cases) EXPECT_EQ(T::dateLabel(at(c.date), now, *dates), c.label) << c.date;

    // Just after midnight following the short day of the spring clock change, that day
    // is still yesterday although it lies more than 24 hours back.
    const WallDate afterShortDay = at("2026-03-30T00:30:00+02:00");
    EXPECT_EQ(T::dateLabel(at("2026-03-29T00:10:00+01:00"), afterShortDay, *dates), "YESTERDAY 00:10");
    EXPECT_EQ(T::dateLabel(at("2026-03-28T23:50:00+01:00"), afterShortDay, *dates), "28 MAR 23:50");
    // Late on the long day of the autumn change, the day before is still only yesterday.
    const WallDate lateLongDay = at("2026-10-25T23:30:00+01:00");
    EXPECT_EQ(T::dateLabel(at("2026-10-24T23:40:00+02:00"), lateLongDay, *dates), "YESTERDAY 23:40");
    EXPECT_EQ(T::dateLabel(at("2026-10-25T00:20:00+02:00"), lateLongDay, *dates), "TODAY 00:20");

    PilotReview::Summary::LastFlight last;
    last.startedAt = at("2026-03-05T09:05:00+01:00");
    EXPECT_EQ(T::lastFlightHeader(last, now, *dates), "TODAY 09:05");
    last.aircraft = "C172";
    EXPECT_EQ(T::lastFlightHeader(last, now, *dates), "C172 \u00b7 TODAY 09:05");
}

TEST(ReviewPaneText, DurationAndDistance) {
    const struct {
        std::optional<std::int64_t> minutes;
        std::optional<double> miles;
        const char* text;
    } cases[] = {
        {std::nullopt, 9.96, "10.0 NM"}, {std::nullopt, 10.0, "10 NM"},    {42, 123.4, "42 MIN \u00b7 123 NM"},
        {42, std::nullopt, "42 MIN"},    {std::nullopt, std::nullopt, ""}, {std::nullopt, 0.04, "0.0 NM"},
    };
    for (const auto& c : cases) {
        PilotReview::Summary::LastFlight last;
        last.durationMinutes = c.minutes;
        last.distanceNM = c.miles;
        EXPECT_EQ(T::durationAndDistance(last), c.text);
    }
}

TEST(ReviewPaneText, LastFlightRouteAndStats) {
    PilotReview::Summary::LastFlight last;
    last.arrival = "EDDF";
    EXPECT_EQ(T::routeAirport(last.departure) + " \u2192 " + T::routeAirport(last.arrival), "\u2014 \u2192 EDDF");

    using Cell = T::StatCell;
    EXPECT_EQ(T::lastFlightStats(last), (std::vector<Cell>{{"TOUCHDOWN V/S", std::nullopt, "FPM"},
                                                           {"PEAK LANDING G", std::nullopt, "G"},
                                                           {"TOUCHDOWN IAS", std::nullopt, "KT"},
                                                           {"AIRBORNE", std::nullopt, "MIN"}}));
    last.touchdownVsFpm = -184.5;
    last.peakLandingG = 1.234;
    last.touchdownIasKt = 1232.5;
    last.airborneMinutes = 41;
    EXPECT_EQ(T::lastFlightStats(last), (std::vector<Cell>{{"TOUCHDOWN V/S", "\u2212185", "FPM"},
                                                           {"PEAK LANDING G", "1.23", "G"},
                                                           {"TOUCHDOWN IAS", "1,233", "KT"},
                                                           {"AIRBORNE", "41", "MIN"}}));
    // A value that is present but not finite still shows its cell, as a dash.
    last.peakLandingG = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(T::lastFlightStats(last)[1].value, "\u2014");
}

}  // namespace
