/*
 * Checks the list of past flights, the trend drawn from it and the texts of a row.
 * FlightHistoryItem::items turns records into items, newest first, and FlightTrendPoint::points
 * turns those into points, oldest first. What links the two is the variation of the vertical speed
 * in the final minute: items without it stay in the list but give no point. The FlightReviewCopy
 * functions then make the visible and the descriptive texts.
 */
#include <gtest/gtest.h>

#include "ScoringFixtures.h"
#include "scoring/FlightHistoryItem.h"

namespace jovra {
namespace {

namespace Copy = FlightReviewCopy;

FlightRecord measured(int n, long long startedAt, double finalVs = -600) {
    fixture::Approach a;
    a.finalVsFpm = finalVs;
    a.touchdownVsFpm = -300;
    FlightRecord r = fixture::approachFlight(a, n);
    r.startedAt = fixture::date(startedAt);
    return r;
}

TEST(FlightHistoryItem, ItemsNewestFirstWithTheFinalMinuteVariation) {
    FlightRecord level = measured(3, 50);
    for (auto& s : level.track)
        if (s.simTimeSec >= 270 && s.simTimeSec < 300) s.vsFpm = 0;  // not descending in the second half
    FlightRecord noTouchdown = measured(4, 10);
    // Keeps the first event and drops the touchdown, which removes both the touchdown rate and the
    // variation.
    noTouchdown.events.resize(1);
    noTouchdown.interrupted = true;
    const auto items = FlightHistoryItem::items({measured(0x0102, 100), level, measured(0x0201, 100), noTouchdown});
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, fixture::id(0x0201));  // equal starts: the greater id text first
    EXPECT_EQ(items[1].id, fixture::id(0x0102));
    EXPECT_EQ(items[2].id, fixture::id(3));
    EXPECT_EQ(items[3].id, fixture::id(4));

    // 60 readings of −600 and the −300 touchdown: deviation 0.
    EXPECT_EQ(items[0].madVsFpm, 0);
    EXPECT_EQ(items[0].touchdownVsFpm, -300);
    EXPECT_EQ(items[0].simDurationSec, 310);
    EXPECT_EQ(items[0].departureIdent, "LSZH");
    // No variation is an empty value, not the 0 that a perfectly even descent such as items[0]
    // gives.
    EXPECT_FALSE(items[2].madVsFpm);
    EXPECT_FALSE(items[3].touchdownVsFpm);
    EXPECT_FALSE(items[3].madVsFpm);
    EXPECT_TRUE(items[3].interrupted);
}

TEST(FlightHistoryItem, TrendNeedsTwoMeasuredFlights) {
    auto one = FlightHistoryItem::items({measured(1, 100)});
    EXPECT_TRUE(FlightTrendPoint::points(one).empty());
    EXPECT_EQ(Copy::trendDescription(FlightTrendPoint::points(one)), "Not enough measured flights");

    std::vector<FlightHistoryItem> items(3);
    // The last field is the variation. The middle item has none and is left out, so the trend runs
    // from the flight at 100 to the one at 300. In the text 1890.4 becomes 1890 and 120.5 becomes
    // 121.
    items[0] = {fixture::id(3), fixture::date(300), {}, {}, 0, {}, false, 120.5};
    items[1] = {fixture::id(2), fixture::date(200), {}, {}, 0, {}, false, std::nullopt};
    items[2] = {fixture::id(1), fixture::date(100), {}, {}, 0, {}, false, 1890.4};
    const auto points = FlightTrendPoint::points(items);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].id, fixture::id(1));
    EXPECT_EQ(Copy::trendDescription(points), "2 flights, from 1890 to 121 feet per minute of variation");
}

TEST(FlightHistoryItem, RowTexts) {
    // Locale and time zone are fixed so that the expected texts do not depend on the machine.
    const auto dates = makeIcuReviewDateFormat("en_US", "UTC");
    // 754.4 s appears as 12:34 below. The missing departure is a dash in the route and "unknown"
    // in the description.
    FlightHistoryItem item{fixture::id(1), fixture::date(0), std::nullopt, std::string("LSZB"), 754.4, -0.4, true, {}};
    EXPECT_EQ(Copy::historyRoute(item), "\u2014 \u2192 LSZB");
    // The rate is rounded but keeps the sign of −0.4; an exact 0 further down has none.
    EXPECT_EQ(Copy::historyTouchdown(item), "TDN \u22120 FPM");
    EXPECT_EQ(Copy::historyRowDescription(item, *dates),
              "unknown to LSZB, " + dates->format(item.startedAt, ReviewDateFormat::Style::dayMonthTime) +
                  ", 12:34, incomplete recording, touchdown \u22120 feet per minute");
    item.touchdownVsFpm = 0;
    EXPECT_EQ(Copy::historyTouchdown(item), "TDN 0 FPM");
    item.touchdownVsFpm = -1234;
    EXPECT_EQ(Copy::historyTouchdown(item), "TDN \u22121,234 FPM");
    item.touchdownVsFpm.reset();
    item.interrupted = false;
    EXPECT_EQ(Copy::historyTouchdown(item), "TDN \u2014");
    // With no touchdown rate the description leaves the phrase out instead of describing a dash.
    EXPECT_EQ(Copy::historyRowDescription(item, *dates).find("touchdown"), std::string::npos);
    EXPECT_EQ(dates->format(item.startedAt, ReviewDateFormat::Style::dayMonthTime), "Jan 1, 00:00");
}

}  // namespace
}  // namespace jovra
