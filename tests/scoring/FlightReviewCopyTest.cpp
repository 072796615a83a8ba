/*
 * Pins the exact wording and number formats that the flight review shows. The formatters for
 * numbers, durations and dates come first or are tested alone, and the sentence tests then show
 * how flags, counts and the rating configuration select and fill the texts. Values that can't be
 * shown become a dash instead of failing, and a sentence with nothing to say is returned as empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ScoringFixtures.h"
#include "scoring/FlightReviewCopy.h"

namespace jovra {
namespace {

namespace Copy = FlightReviewCopy;
using Reason = IgnoredReading::Reason;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FlightReviewCopy, NumberTexts) {
    // Both formats round to whole numbers with a comma per thousand, but number uses a plain
    // hyphen and signedNumber the typographic minus. The sign of signedNumber comes from the value
    // before rounding, so 0.3 gives "+0" and −0.4 gives "−0", while number shows "0" for both.
    // Zero and negative zero carry no sign. Missing and non-finite values give the dash.
    const struct {
        std::optional<double> value;
        const char* number;
        const char* signedNumber;
    } cases[] = {
        {2999.5, "3,000", "+3,000"},
        {-640, "-640", "\u2212640"},
        {0, "0", "0"},
        {0.3, "0", "+0"},
        {-0.4, "0", "\u22120"},
        {-0.0, "0", "0"},
        {1234567.49, "1,234,567", "+1,234,567"},
        {999, "999", "+999"},
        {std::nullopt, "\u2014", "\u2014"},
        {kNaN, "\u2014", "\u2014"},
        {-kInf, "\u2014", "\u2014"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Copy::number(c.value), c.number);
        EXPECT_EQ(Copy::signedNumber(c.value), c.signedNumber);
    }
    // A finite but absurd value still prints, digit for digit.
    const std::string huge = Copy::number(1e300);
    EXPECT_EQ(huge.substr(0, 6), "1,000,");
    // 1e300 has 301 digits, one leading digit and 100 groups of three, so 100 commas are added.
    EXPECT_EQ(huge.size(), 301u + 100u);

    EXPECT_EQ(Copy::decimal(1.875, 2), "1.88");
    EXPECT_EQ(Copy::decimal(12.345, 1), "12.3");
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(Copy::decimal(-0.004, 2), "0.00");
    EXPECT_EQ(Copy::decimal(-1.5, 0), "-2");
    EXPECT_EQ(Copy::decimal(std::nullopt, 2), "\u2014");
}

TEST(FlightReviewCopy, DurationsAndDistances) {
    // Seconds are rounded before they are split into minutes, so 59.5 gives 1:00 and never 0:60.
    // Minutes don't roll over into hours: 4500 s is 75:00. Negative, non-finite and absurdly large
    // durations give the dash, although number prints 1e300 in full.
    const std::pair<std::optional<double>, const char*> durations[] = {
        {59.5, "1:00"}, {3599.4, "59:59"},        {4500, "75:00"},  {-1, "\u2014"},
        {0, "0:00"},    {std::nullopt, "\u2014"}, {kInf, "\u2014"}, {1e300, "\u2014"}};
    for (const auto& [s, text] : durations) EXPECT_EQ(Copy::duration(s), text);

    // The input is in seconds and the hour part appears only from 3600 s on: 7500 s is 2 hours and
    // 5 minutes. Minutes are not padded with a zero.
    const std::pair<double, const char*> hours[] = {{3540, "59"},   {3600, "1 H 0"},  {7500, "2 H 5"},
                                                    {-1, "\u2014"}, {kNaN, "\u2014"}, {1e300, "\u2014"}};
    for (const auto& [s, text] : hours) EXPECT_EQ(Copy::hoursMinutes(s), text);

    // The flag marks the distance as a lower bound, which puts the sign in front.
    EXPECT_EQ(Copy::distance(12.345, true), "\u2265 12.3");
    EXPECT_EQ(Copy::distance(12.345, false), "12.3");
    EXPECT_EQ(Copy::distance(kNaN, false), "\u2014");
    EXPECT_EQ(Copy::trackSegments(1), "1 track segment");
    EXPECT_EQ(Copy::trackSegments(2), "2 track segments");
}

TEST(FlightReviewCopy, AircraftAndReasons) {
    EXPECT_EQ(Copy::aircraft(std::string(""), std::string("N123")), "N123");
    EXPECT_EQ(Copy::aircraft(std::string("C172"), std::string("N123")), "C172 \u00b7 N123");
    EXPECT_EQ(Copy::aircraft(std::nullopt, std::string("")), "Aircraft not recorded");

    const RatingConfiguration c;
    EXPECT_FALSE(Copy::notScoredReason(PilotRatingEligibility::eligible, c));
    EXPECT_EQ(Copy::notScoredReason(PilotRatingEligibility::outsideScoringRange, c),
              "The touchdown vertical speed was outside the rating's \u00b13,000 fpm scoring range.");
    EXPECT_EQ(Copy::notScoredReason(PilotRatingEligibility::gapBeforeFinalMinute, c),
              "The final approach was not recorded from its start.");
    RatingConfiguration odd;
    // The limit in the sentence is read from the configuration and goes through the same number
    // format, so an unusable limit shows as a dash.
    odd.scoringRangeFpm = kNaN;
    EXPECT_EQ(
        Copy::notScoredReason(PilotRatingEligibility::approachOutsideScoringRange, odd),
        "A vertical-speed reading on the final approach was outside the rating's \u00b1\u2014 fpm scoring range.");
    EXPECT_EQ(Copy::initialClimbLabel(), "V/S +5 S");
}

TEST(FlightReviewCopy, IgnoredReadings) {
    // The count is that of the readings, while each reason is named once however often it occurs.
    // As soon as readings were ignored, the number of pauses passed as second argument no longer
    // shows.
    EXPECT_EQ(Copy::ignoredReadingsSummary(
                  {{1, 5000, Reason::simPaused}, {2, 5000, Reason::simPaused}, {9, 4200, Reason::implausible}}, 1),
              "3 readings ignored (sim paused, altitude didn\u2019t match)");
    EXPECT_EQ(Copy::ignoredReadingsSummary({{1, 5000, Reason::dataGap}}, 0), "1 reading ignored (data gap)");
    EXPECT_FALSE(Copy::ignoredReadingsSummary({}, 0));
    // With no ignored readings the pauses alone are told, with separate wording for one and for
    // several.
    EXPECT_EQ(Copy::ignoredReadingsSummary({}, 1), "Sim paused once; readings around it ignored");
    EXPECT_EQ(Copy::ignoredReadingsSummary({}, 3), "Sim paused 3 times; readings around them ignored");
}

TEST(FlightReviewCopy, RecordingNotesAndSamples) {
    FlightDebrief d;
    d.interrupted = true;
    // 754 s is 12 × 60 + 34, shown as 12:34.
    d.simDurationSec = 754;
    EXPECT_EQ(Copy::recordingNotes(d),
              "Recording ended early at 12:34 \u2014 landing not captured. Figures reflect what was recorded.");
    // That a touchdown exists is enough to drop the words about the missing landing; its values
    // are not needed.
    d.touchdown = FlightMoment{};
    d.hadTelemetryGap = true;
    EXPECT_EQ(Copy::recordingNotes(d),
              "Recording ended early at 12:34. The track has a telemetry gap. Figures reflect what was recorded.");
    FlightDebrief complete;
    complete.skippedSegmentCount = 2;
    complete.hadTelemetryGap = true;  // only told for an interrupted flight
    EXPECT_EQ(Copy::recordingNotes(complete),
              "2 track segments skipped, so distance is a lower bound. Figures reflect what was recorded.");

    complete.trackSampleCount = 1234;
    // Unlike the notes above, this line tells of a telemetry gap for a completed flight too.
    EXPECT_EQ(Copy::samplesLine(complete), "1,234 samples \u00b7 1 Hz \u00b7 telemetry gap \u00b7 2 segments skipped");
    // Both marks have to be cleared before the line says "continuous".
    complete.skippedSegmentCount = 0;
    complete.hadTelemetryGap = false;
    EXPECT_EQ(Copy::samplesLine(complete), "1,234 samples \u00b7 1 Hz \u00b7 continuous");
}

TEST(FlightReviewCopy, RatingSentences) {
    const RatingConfiguration c;
    PilotRatingSnapshot s;
    s.rating = 72;
    s.eligibleCountSoFar = 3;
    s.windowCount = 3;
    s.isProvisional = true;
    EXPECT_EQ(Copy::ratingBasis(s, c), "Provisional \u2014 3 of 5 scored flights so far.");
    EXPECT_EQ(Copy::ratingUnchanged(s), "Provisional rating unchanged at 72.");
    s.isProvisional = false;
    // eligibleCountSoFar stays at 3, so the sentence for a full rating does not take its number
    // from there.
    s.windowCount = 5;
    EXPECT_EQ(Copy::ratingBasis(s, c), "Based on your last 5 scored flights.");
    EXPECT_EQ(Copy::ratingUnchanged(s), "Rating unchanged at 72.");
    EXPECT_EQ(Copy::ratingUnchanged(std::nullopt), "No rating yet. It starts with your first scored flight.");
}

TEST(FlightReviewCopy, DatesFollowTheGivenLocaleAndZone) {
    // Locale and zone are fixed so that the texts don't depend on the machine that runs the test.
    const auto dates = makeIcuReviewDateFormat("en_US", "Europe/Zurich");
    // 2026-12-17 13:05:09 UTC is 14:05 in Zurich.
    const WallDate start = WallDate{} + std::chrono::seconds(1797512709);
    EXPECT_EQ(Copy::dayAndTime(start, start + std::chrono::hours(9), *dates), "Today \u00b7 14:05");
    // Ten hours later it is 00:05 on the next day in Zurich but still 23:05 on the same day in
    // UTC, so this pins that "Today" follows the given zone.
    EXPECT_EQ(Copy::dayAndTime(start, start + std::chrono::hours(10), *dates), "Thu 17 Dec \u00b7 14:05");
    FlightDebrief d;
    d.startedAt = start;
    d.endedAt = start + std::chrono::minutes(95);
    d.interrupted = true;
    EXPECT_EQ(Copy::recordedAt(d, *dates), "Recorded Thu 17 Dec 2026 \u00b7 14:05 \u2013 15:40 \u00b7 ended early");
    // This style follows the order of the locale, month first for en_US, while the longer texts
    // above put the day first.
    EXPECT_EQ(dates->format(start, ReviewDateFormat::Style::dayMonth), "Dec 17");
}

}  // namespace
}  // namespace jovra
