#include "review/FlightDetails.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "tests/flight/FlightScript.h"

namespace jovra {
namespace {

// The recorder's record of a clean landing, made once for all tests here.
const FlightRecord& cleanLanding() {
    static const FlightRecord record = [] {
        auto flights = recordFlights(FlightScript::cleanLanding().samples());
        EXPECT_EQ(flights.size(), 1u);
        return flights.at(0);
    }();
    return record;
}

TEST(FlightDetails, AScoredFlightHasEveryPart) {
    const FlightRecord& record = cleanLanding();
    const auto d = PilotReview::details(record, {record});
    EXPECT_EQ(d.record, record);
    EXPECT_TRUE(d.debrief.touchdown);
    EXPECT_TRUE(d.breakdown);
    EXPECT_TRUE(d.rating);
    ASSERT_TRUE(d.evidence);
    ASSERT_TRUE(d.text);
    EXPECT_FALSE(d.text->aiAssisted);
    EXPECT_FALSE(d.text->headline.empty());
    EXPECT_FALSE(d.text->explanation.empty());
    EXPECT_EQ(d.text->nextFlight, nextFlightAdvice(d.evidence->focus));
    EXPECT_FALSE(d.evidence->evidenceIncomplete);
    EXPECT_EQ(d.bounced, false);
    EXPECT_TRUE(d.canReplay);
}

TEST(FlightDetails, ComparesWithTheEarlierLandingOfTheSameType) {
    FlightScript script = FlightScript::cleanLanding();
    script.departure().fly(60, 0).approach().landing(-360, 1.3).stop();
    const auto flights = recordFlights(script.samples());
    ASSERT_EQ(flights.size(), 2u);
    const std::vector<FlightRecord> stored{flights[1], flights[0]};  // newest first, as the store lists them

    auto d = PilotReview::details(flights[1], stored);
    ASSERT_TRUE(d.evidence);
    EXPECT_TRUE(d.evidence->previousTouchdownVsFpm);

    // Without a type on the landing there is nothing to compare with.
    FlightRecord untyped = flights[1];
    untyped.aircraftICAO.reset();
    d = PilotReview::details(untyped, {untyped, flights[0]});
    ASSERT_TRUE(d.evidence);
    EXPECT_FALSE(d.evidence->previousTouchdownVsFpm);
}

TEST(FlightDetails, AnInterruptedOrGappedRecordingIsIncompleteEvidence) {
    const FlightRecord& clean = cleanLanding();
    FlightRecord interrupted = clean;
    interrupted.interrupted = true;
    FlightRecord gapped = clean;
    gapped.summary.hadTelemetryGap = true;
    for (const FlightRecord& r : {interrupted, gapped}) {
        const auto d = PilotReview::details(r, {r});
        ASSERT_TRUE(d.evidence);
        EXPECT_TRUE(d.evidence->evidenceIncomplete);
    }
}

TEST(FlightDetails, WithoutATouchdownOnlyTheFactsAndProfileRemain) {
    FlightRecord record = cleanLanding();
    record.events.erase(
        std::remove_if(record.events.begin(), record.events.end(),
                       [](const FlightEventSnapshot& e) { return e.kind != FlightEventSnapshot::Kind::takeoff; }),
        record.events.end());
    record.interrupted = true;
    const auto d = PilotReview::details(record, {record});
    EXPECT_FALSE(d.debrief.touchdown);
    EXPECT_FALSE(d.evidence);
    EXPECT_FALSE(d.text);
    EXPECT_FALSE(d.bounced);
    EXPECT_FALSE(d.breakdown);
    EXPECT_FALSE(d.profile.runs.empty());
}

TEST(FlightDetails, ReplayNeedsTwoUsableSamples) {
    const FlightRecord& record = cleanLanding();
    FlightRecord one = record;
    one.track.resize(1);
    EXPECT_FALSE(PilotReview::details(one, {one}).canReplay);
    // Two samples, but neither has a position the replay can use.
    FlightRecord unusable = record;
    unusable.track.resize(2);
    for (auto& s : unusable.track) s.lat = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(PilotReview::details(unusable, {unusable}).canReplay);
}

TEST(FlightDetails, NotScoredLines) {
    using E = PilotRatingEligibility;
    const std::pair<E, const char*> cases[] = {
        {E::interrupted, "Not scored: JOVRA stopped before this flight ended."},
        {E::noTouchdown, "Not scored: no touchdown was recorded."},
        {E::outsideScoringRange, "Not scored: the touchdown was outside the scoring range."},
        {E::approachOutsideScoringRange, "Not scored: the approach was outside the scoring range."},
        {E::approachNotMeasured, "Not scored: the final minute held no approach to measure."},
        {E::gapInFinalMinute, "Not scored: flight data stopped during the approach."},
        {E::notDescending, "Not scored: the final minute was not a descent."},
        {E::gapBeforeFinalMinute, "Not scored: recording missed the start of the approach."},
    };
    for (const auto& [eligibility, line] : cases) EXPECT_EQ(notScoredReason(eligibility), line);
    EXPECT_EQ(notScoredReason(E::eligible), std::nullopt);
}

TEST(FlightDetails, NextFlightAdvice) {
    EXPECT_EQ(nextFlightAdvice(DebriefFocus::touchdownRate),
              "Work on the descent rate through the last part of the approach.");
    EXPECT_EQ(nextFlightAdvice(DebriefFocus::buildComparableHistory),
              "Fly the same aeroplane again so JOVRA can compare the whole approach.");
    EXPECT_EQ(nextFlightAdvice(DebriefFocus::incompleteEvidence),
              "Let the recording finish so JOVRA has the whole approach to measure.");
}

}  // namespace
}  // namespace jovra
