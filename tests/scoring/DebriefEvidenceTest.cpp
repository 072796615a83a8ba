/*
 * Checks how a landing is compared with the previous one and put into words. DebriefEvidence::make
 * takes the current landing, an optional previous one, whether the recording is incomplete and an
 * optional rating eligibility. Its result carries rounded rates, a direction and a focus, from
 * which DebriefText builds the headline and explanation and FlightReviewCopy the rows and the
 * note. The expected texts are written out in full, so changing a word, a sign or the order of
 * sentences in the copy means changing them here too.
 */
#include <gtest/gtest.h>

#include "ScoringFixtures.h"
#include "scoring/DebriefEvidence.h"

namespace jovra {
namespace {

using E = PilotRatingEligibility;

// `bounced` has three states: an empty value means unknown, which differs from a landing known not
// to have bounced. An empty `icao` leaves the aircraft out of the texts.
LandingRecord landing(double vs, std::optional<bool> bounced = false, std::optional<std::string> icao = "C172") {
    LandingRecord l;
    l.touchdownVsFpm = vs;
    l.bounced = bounced;
    l.aircraftICAO = icao;
    return l;
}

struct Case {
    const char* name;
    // Empty for the first landing of the type. There is then no direction, because there is
    // nothing to compare with.
    std::optional<LandingRecord> previous;
    double vs;
    bool incomplete;
    // Empty when no eligibility is given; the comparison with the previous landing is still made.
    std::optional<E> eligibility;
    std::optional<DebriefDirection> direction;
    DebriefFocus focus;
    const char* headline;
    const char* explanation;
};

TEST(DebriefEvidence, DirectionFocusHeadlineAndExplanation) {
    // The direction depends on the change relative to the previous rate, not on feet per minute
    // alone: 60 on 400 is 15 % and similar, 60 on 200 is 30 % and firmer, 120 less on 500 is 24 %
    // and gentler. A previous rate of 0 has no such ratio and gives similar, even for −700. The
    // two cases outside the scoring range get no direction despite a previous landing, and their
    // headline names the reason instead.
    const std::vector<Case> cases = {
        {"first landing of the type", std::nullopt, -300, false, E::eligible, std::nullopt,
         DebriefFocus::buildComparableHistory, "First comparable flight.",
         "This is the first landing JOVRA has recorded in the C172, at \u2212300 FPM."},
        {"first landing with a gap", std::nullopt, -300, true, E::eligible, std::nullopt,
         DebriefFocus::incompleteEvidence, "Partial recording.",
         "This is the first landing JOVRA has recorded in the C172, at \u2212300 FPM. Part of this recording is "
         "missing, "
         "so it describes what was captured."},
        {"60 on 400 is similar", landing(-400), -460, false, E::eligible, DebriefDirection::similar,
         DebriefFocus::buildComparableHistory, "Similar arrival.",
         "Touchdown descent rate held to \u2212460 FPM from \u2212400 FPM in the C172."},
        {"60 on 200 is firmer", landing(-200), -260, false, E::eligible, DebriefDirection::firmer,
         DebriefFocus::touchdownRate, "Firmer arrival.",
         "Touchdown descent rate increased to \u2212260 FPM from \u2212200 FPM in the C172."},
        {"120 softer on 500 is gentler", landing(-500), -380, false, std::nullopt, DebriefDirection::gentler,
         DebriefFocus::buildComparableHistory, "Gentler arrival.",
         "Touchdown descent rate eased to \u2212380 FPM from \u2212500 FPM in the C172."},
        {"the example", landing(-420), -640, false, E::eligible, DebriefDirection::firmer, DebriefFocus::touchdownRate,
         "Firmer arrival.", "Touchdown descent rate increased to \u2212640 FPM from \u2212420 FPM in the C172."},
        {"previous at 0 fpm", landing(0), -700, false, E::eligible, DebriefDirection::similar,
         DebriefFocus::buildComparableHistory, "Similar arrival.",
         "Touchdown descent rate held to \u2212700 FPM from +0 FPM in the C172."},
        {"outside the range", landing(-300), -3200, false, E::outsideScoringRange, std::nullopt,
         DebriefFocus::touchdownRate, "Touchdown outside the rating\u2019s range.",
         "Touchdown descent rate \u22123200 FPM; previous landing in the C172 \u2212300 FPM."},  // no grouping
        {"steep final", landing(-300), -500, false, E::approachOutsideScoringRange, std::nullopt,
         DebriefFocus::touchdownRate, "Steep descent on final.",
         "Touchdown descent rate \u2212500 FPM; previous landing in the C172 \u2212300 FPM."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = DebriefEvidence::make(landing(c.vs), c.previous, c.incomplete, c.eligibility);
        // Must stop the test here on failure, since the lines below dereference the optional.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->touchdownDirection, c.direction);
        EXPECT_EQ(rawValue(e->focus), rawValue(c.focus));
        EXPECT_EQ(DebriefText::headlineFor(*e), c.headline);
        EXPECT_EQ(DebriefText::explanationFor(*e), c.explanation);
    }
}

TEST(DebriefEvidence, RowsAndNotCountedNote) {
    // −0.4 rounds to 0 and is shown as +0, while −640.5 rounds away from zero to −641. All the
    // optional rows appear together here, which fixes their order.
    auto e = DebriefEvidence::make(landing(-0.4, true), landing(-640.5, false), true, E::gapInFinalMinute);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->touchdownVsFpm, 0);
    EXPECT_EQ(e->previousTouchdownVsFpm, -641);
    EXPECT_EQ(e->notScored, E::gapInFinalMinute);
    EXPECT_EQ(FlightReviewCopy::debriefRows(*e),
              (std::vector<std::string>{"Touchdown +0 FPM", "Previous \u2212641 FPM", "Aircraft C172",
                                        "Left the ground again after first contact", "Recording incomplete",
                                        "Not counted toward Pilot Rating"}));
    EXPECT_EQ(
        FlightReviewCopy::notCountedNote(*e),
        "Telemetry dropped out during the final approach. This flight doesn\u2019t count toward your Pilot Rating.");
    // Searching for the end of one sentence with the start of the next fixes the order: the bounce
    // comes before the missing part of the recording.
    EXPECT_NE(DebriefText::explanationFor(*e).find(" The aeroplane left the ground again after first contact. Part"),
              std::string::npos);

    // Without a previous landing, a known bounce or an aircraft, a single row is left, and the
    // explanation drops "in the" along with the type.
    e = DebriefEvidence::make(landing(-200, std::nullopt, std::nullopt), std::nullopt, false, E::eligible);
    EXPECT_EQ(FlightReviewCopy::debriefRows(*e), (std::vector<std::string>{"Touchdown \u2212200 FPM"}));
    EXPECT_FALSE(FlightReviewCopy::notCountedNote(*e));
    EXPECT_EQ(DebriefText::explanationFor(*e), "This is the first landing JOVRA has recorded, at \u2212200 FPM.");

    // There is no evidence without a current landing, or with one whose rate is not a number, so
    // callers have to test the result.
    EXPECT_FALSE(DebriefEvidence::make(std::nullopt, std::nullopt, true, E::interrupted));
    EXPECT_FALSE(DebriefEvidence::make(landing(std::numeric_limits<double>::quiet_NaN()), std::nullopt, false, {}));
    // An absurd but finite reading saturates instead of overflowing.
    e = DebriefEvidence::make(landing(-1e300), std::nullopt, false, E::outsideScoringRange);
    // This is the lowest signed 64-bit integer. Its magnitude does not fit the same type as a
    // positive number, so writing the sign separately must not rely on negating the value.
    EXPECT_EQ(FlightReviewCopy::debriefRows(*e)[0], "Touchdown \u22129223372036854775808 FPM");
}

}  // namespace
}  // namespace jovra
