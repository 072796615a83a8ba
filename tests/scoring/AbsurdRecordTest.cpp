/*
 * Feeds flight records with extreme numbers through the scoring and text code, then checks how a
 * pilot's rating is worked out among stored flights. The first test spoils one record and passes
 * it along the chain from debrief, landing and evidence to history, profile, replay and breakdown,
 * so each stage works on what the earlier ones made of it. The second uses ordinary records, where
 * only the flights given and their eligibility matter.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ScoringFixtures.h"
#include "scoring/ApproachReplay.h"
#include "scoring/DebriefEvidence.h"
#include "scoring/FlightHistoryItem.h"
#include "scoring/FlightProfile.h"
#include "scoring/FlightReviewCopy.h"
#include "scoring/FlightScoreBreakdown.h"
#include "scoring/PilotRatingDisplay.h"
#include "scoring/PilotRatingOverview.h"

namespace jovra {
namespace {

namespace Copy = FlightReviewCopy;
// Still finite, so a check for NaN or infinity lets it through, yet far beyond any integer type.
// Converting it without a range check is undefined behaviour, and multiplying it by itself gives
// infinity.
constexpr double kHuge = 1e300;

// A stored file may hold any finite number; every text must still come out.
TEST(AbsurdRecord, EveryTextRendersWithoutOverflow) {
    fixture::Approach a;
    FlightRecord r = fixture::approachFlight(a);
    r.summary.simDurationSec = kHuge;
    r.summary.maxIasKt = kHuge;
    r.summary.peakLandingG = kHuge;
    // Altitude, time, longitude and vertical speed are spoiled in four different samples, so the
    // rest of the track stays ordinary. The negative time also puts sample 6 before its
    // predecessors.
    r.track[5].altFt = kHuge;
    r.track[6].simTimeSec = -kHuge;
    r.track[7].lon = kHuge;
    r.track[8].vsFpm = -kHuge;
    r.events[1].sample.vsFpm = -kHuge;
    r.events[1].sample.iasKt = kHuge;
    r.simPauses = std::vector<double>{kHuge};
    r.interrupted = true;

    const FlightDebrief d = FlightDebrief::make(r);
    // A duration too large to write as a time comes out as a dash. Most texts below only have to
    // be non-empty.
    EXPECT_EQ(Copy::duration(d.simDurationSec), "\u2014");
    EXPECT_EQ(Copy::hoursMinutes(d.simDurationSec), "\u2014");
    EXPECT_FALSE(Copy::recordingNotes(d).empty());
    EXPECT_FALSE(Copy::samplesLine(d).empty());
    EXPECT_FALSE(Copy::number(d.maxIasKt).empty());
    EXPECT_FALSE(Copy::decimal(d.peakLandingG, 2).empty());
    EXPECT_FALSE(Copy::distance(d.distanceNm, true).empty());
    // The result is dropped on purpose: the call only has to return. The same goes for the
    // captions, nearest point, position and step calls further down.
    Copy::ignoredReadingsSummary(d.ignoredReadings, d.simPauseCount);

    const auto landing = LandingRecord::make(r);
    ASSERT_TRUE(landing);
    const auto evidence = DebriefEvidence::make(landing, landing, true, PilotRatingEligibility::interrupted);
    ASSERT_TRUE(evidence);
    EXPECT_FALSE(DebriefText::explanationFor(*evidence).empty());
    EXPECT_FALSE(Copy::debriefRows(*evidence).empty());

    const auto items = FlightHistoryItem::items({r});
    // The comparison counts bytes: "TDN " takes four and the minus sign U+2212 three in UTF-8,
    // which makes seven. The digits after it are left open.
    EXPECT_EQ(Copy::historyTouchdown(items[0]).substr(0, 7), "TDN \u2212");
    EXPECT_FALSE(Copy::historyRowDescription(items[0], *makeIcuReviewDateFormat("en_US", "UTC")).empty());

    const FlightProfile p = FlightProfile::make(r, d);
    // The range must keep some height even with an altitude of 1e300 in the track, or scaling by
    // it would divide by zero.
    EXPECT_LT(p.lowerFt, p.upperFt);
    p.captions("T/O", "TDN", "End");
    p.nearestPoint(100, 4);

    const auto replay = ApproachReplay::make(r, d.touchdown->simTimeSec);
    ASSERT_TRUE(replay);
    replay->position(kHuge, true);
    replay->step(-kHuge, false);

    const auto display = PilotRatingDisplay::make(r, {});
    ASSERT_TRUE(display);
    // std::get throws if the display holds a rating instead, so this line also checks that the
    // interrupted flight was not scored.
    EXPECT_EQ(std::get<PilotRatingDisplay::NotScored>(display->value).eligibility, PilotRatingEligibility::interrupted);

    FlightRatingEvaluation ev;
    ev.eligibility = PilotRatingEligibility::eligible;
    // The breakdown gets its own evaluation, marked eligible, because the interrupted record above
    // would not supply scores. The one input without a value has to read "Not known", and the
    // flight score of the extreme values has to come out as 100.
    ev.inputs = FlightRatingEvaluation::Inputs{-kHuge, kHuge, std::nullopt, kHuge};
    ev.scores = FlightRatingEvaluation::Scores{kHuge, kHuge, 0, 0, -kHuge, kHuge};
    const auto b = FlightScoreBreakdown::make(ev);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->flight, 100);
    const auto rows = Copy::whyRows(*b);
    EXPECT_EQ(rows.landing[2].measured, "Not known");
}

TEST(PilotRatingDisplay, RatesTheRecordAmongTheStoredOnes) {
    fixture::Approach a;
    a.wobbleFpm = 200;
    const FlightRecord first = fixture::approachFlight(a, 1);
    FlightRecord second = fixture::approachFlight(a, 2);
    // The list holds only the first flight. The count of 2 below shows that the record being rated
    // is added to it.
    const auto scored = PilotRatingDisplay::make(second, {first});
    ASSERT_TRUE(scored);
    const auto& snapshot = std::get<PilotRatingDisplay::Scored>(scored->value).snapshot;
    EXPECT_EQ(snapshot.flightID, second.id);
    EXPECT_EQ(snapshot.eligibleCountSoFar, 2);

    // A stored copy of the same flight is replaced by the one given.
    second.interrupted = true;
    const auto notScored = PilotRatingDisplay::make(second, {second, first});
    ASSERT_TRUE(notScored);
    const auto& ns = std::get<PilotRatingDisplay::NotScored>(notScored->value);
    EXPECT_EQ(ns.eligibility, PilotRatingEligibility::interrupted);
    // The rating before comes from the first flight alone, since the interrupted one earns none of
    // its own.
    ASSERT_TRUE(ns.ratingBefore);
    EXPECT_EQ(ns.ratingBefore->flightID, first.id);
}

}  // namespace
}  // namespace jovra
