/*
 * Pins the exact wording of the rating and history panes: counts, hints, captions, sublines and
 * accessibility strings. Overviews are built by hand with the fields a case needs and handed to
 * the text functions, whose results are compared as whole strings, so punctuation, singular forms
 * and the U+2212 minus count too. Dates go through a formatter set to en_GB and UTC, which keeps
 * the expected day and month independent of the machine's settings.
 */
#include "review/RatingPaneText.h"

#include <gtest/gtest.h>

#include "review/HistoryPaneText.h"

namespace {

using namespace jovra;
namespace T = RatingPaneText;

// The text must be a parsable date, because the result is dereferenced directly.
WallDate at(const char* text) { return *parseInternetDate(text); }

// The count and the provisional flag are set independently, so a case can pair 5 scored flights
// with a rating still marked provisional. The recent window stays empty unless a test fills it.
PilotRatingOverview overview(int scored, bool provisional) {
    PilotRatingOverview o;
    o.rating = 70;
    o.scoredFlights = scored;
    o.provisionalUntil = 5;
    o.isProvisional = provisional;
    return o;
}

TEST(RatingPaneText, HeaderCountAndBasis) {
    EXPECT_EQ(T::eligibleCount(std::nullopt), "");
    EXPECT_EQ(T::eligibleCount(overview(0, true)), "0 ELIGIBLE FLIGHTS");
    EXPECT_EQ(T::eligibleCount(overview(1, true)), "1 ELIGIBLE FLIGHT");
    EXPECT_EQ(T::eligibleCount(overview(2, true)), "2 ELIGIBLE FLIGHTS");

    // The hint names what is left of the 5 flights: 3 scored leaves 2, 4 leaves 1 with the
    // singular, and at 5 nothing is left, so there is no hint even though the flag is still set.
    const struct {
        int scored;
        std::optional<std::string> hint;
    } provisional[] = {
        {3,
         "Complete 2 more eligible flights for a full rating. Until then it can move a lot from one flight to the "
         "next."},
        {4,
         "Complete 1 more eligible flight for a full rating. Until then it can move a lot from one flight to the "
         "next."},
        {5, std::nullopt},
    };
    for (const auto& c : provisional) {
        EXPECT_EQ(T::basis(overview(c.scored, true)),
                  "PROVISIONAL \u00b7 " + std::to_string(c.scored) + " OF 5 ELIGIBLE FLIGHTS");
        EXPECT_EQ(T::provisionalHint(overview(c.scored, true)), c.hint);
    }
    // A full rating counts the flights of its window, not every scored flight.
    auto full = overview(12, false);
    full.recent.resize(5);
    EXPECT_EQ(T::basis(full), "BASED ON YOUR LAST 5 ELIGIBLE FLIGHTS");
    EXPECT_EQ(T::provisionalHint(full), std::nullopt);
    EXPECT_EQ(T::noRatingSentence(RatingConfiguration{}),
              "Your rating starts with your first eligible flight and stays provisional until you have 5.");
}

TEST(RatingPaneText, ConsistencyExplainsWhenItIsMissing) {
    auto o = overview(1, true);
    o.landing = {81, 4};
    // The points are missing but a delta of 2 is present; the row keeps that delta, and it is the
    // description that reacts to the missing points.
    o.consistency = {std::nullopt, 2};
    auto rows = T::componentRows(o, RatingConfiguration{});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Landing");
    EXPECT_EQ(rows[0].component, o.landing);
    EXPECT_EQ(rows[2].description, "Available after 2 eligible flights.");
    EXPECT_EQ(rows[2].component.delta, 2);
    o.consistency.points = 60;
    rows = T::componentRows(o, RatingConfiguration{});
    EXPECT_EQ(rows[2].description, "How close your last 5 eligible flights were to each other.");
}

TEST(RatingPaneText, WindowFlightTextsTellMissingFromEmpty) {
    const auto dates = makeIcuReviewDateFormat("en_GB", "UTC");
    // An empty arrival is shown as "Not recorded" just like a missing one, but the spoken label
    // and the subline go by presence alone: an empty string counts as present, so its comma or
    // separator stays.
    const struct {
        std::optional<std::string> arrival;
        std::optional<std::string> icao;
        const char* shown;
        const char* spoken;
        const char* subline;
    } cases[] = {
        {std::nullopt, std::nullopt, "Not recorded", "Arrival not recorded, 3 Mar", "3 Mar"},
        {"", "", "Not recorded", ", 3 Mar", "3 Mar \u00b7 "},
        {"LSZH", "C172", "LSZH", "LSZH, 3 Mar", "3 Mar \u00b7 C172"},
    };
    for (const auto& c : cases) {
        PilotRatingOverview::Flight f;
        f.startedAt = at("2026-03-03T10:00:00Z");
        f.arrivalIdent = c.arrival;
        f.aircraftICAO = c.icao;
        f.landing = 71;
        f.approach = 64;
        f.flight = 68;
        EXPECT_EQ(T::arrival(f), c.shown);
        EXPECT_EQ(T::flightAccessibilityLabel(f, *dates), c.spoken);
        EXPECT_EQ(T::flightSubline(f, *dates), c.subline);
        EXPECT_EQ(T::flightAccessibilityValue(f), "Landing 71, approach 64, flight 68");
    }
}

TEST(RatingPaneText, ProgressFiguresAndChartTexts) {
    const auto dates = makeIcuReviewDateFormat("en_GB", "UTC");
    auto o = overview(7, false);
    o.sinceFirst = 0;
    o.fromLast = -3;
    using Tile = T::FigureTile;
    // A change of 0 is a real figure and gets no arrow, while a missing one becomes a dash with
    // the tile's flag set to true.
    EXPECT_EQ(T::progressFigures(o, *dates), (std::vector<Tile>{{"0", false, "SINCE FIRST"},
                                                                {"\u2193 \u22123", false, "LAST SCORED FLIGHT"},
                                                                {"\u2014", true, "HIGHEST FULL RATING"}}));
    o.sinceFirst.reset();
    o.fromLastFlightAt = at("2026-03-03T10:00:00Z");
    o.highestFull = 81;
    EXPECT_EQ(T::progressFigures(o, *dates),
              (std::vector<Tile>{{"\u2014", true, "SINCE FIRST"},
                                 {"\u2193 \u22123", false, "LAST SCORED FLIGHT \u00b7 3 MAR"},
                                 {"81", false, "HIGHEST FULL RATING"}}));

    o.progress = {{{}, 3, 52, false}, {{}, 4, 58, false}};
    EXPECT_FALSE(T::hasProvisionalPoint(o));
    o.progress.push_back({{}, 5, 61, true});
    EXPECT_TRUE(T::hasProvisionalPoint(o));
    // The count is that of the progress points, 3 here, not the 7 scored flights of the overview.
    EXPECT_EQ(T::progressAccessibilityLabel(o), "Pilot Rating over your last 3 eligible flights");
    EXPECT_EQ(T::progressAccessibilityValue(o), "52, 58, 61");

    EXPECT_EQ(T::componentShares(RatingConfiguration{}),
              (std::vector<T::ComponentShare>{{"Landing", "40%"}, {"Approach", "40%"}, {"Consistency", "20%"}}));
}

TEST(HistoryPaneText, CountsAndLines) {
    EXPECT_EQ(HistoryPaneText::flightCount(0), "0 FLIGHTS");
    EXPECT_EQ(HistoryPaneText::flightCount(1), "1 FLIGHT");
    EXPECT_EQ(HistoryPaneText::flightCount(1234), "1234 FLIGHTS");
    EXPECT_EQ(HistoryPaneText::trendCaption(1),
              "1 flights with usable final-approach evidence \u00b7 oldest left \u00b7 FPM");

    FlightHistoryItem item;
    // 3125.4 seconds are 52 full minutes (3120) and 5.4 seconds; the fraction is not shown.
    item.simDurationSec = 3125.4;
    EXPECT_EQ(HistoryPaneText::durationLine(item), "52:05");
    item.interrupted = true;
    EXPECT_EQ(HistoryPaneText::durationLine(item), "52:05 \u00b7 incomplete");
}

}  // namespace
