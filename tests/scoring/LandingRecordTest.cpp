/*
 * Checks how the last facts of a flight are reduced to a landing record and how such records are
 * listed and compared. A flight without a usable touchdown gives no record, so lists can be
 * shorter than their input. Bounce has three states, and the unknown one matters: it keeps a
 * landing out of the comparison with the previous one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ScoringFixtures.h"
#include "scoring/LandingRecord.h"

namespace jovra {

namespace {

using fixture::event;
using fixture::Kind;
using fixture::point;

// Without settleAfter there is no settling event, which leaves the bounce unknown. A null icao
// leaves the type unset. A negative startedAt means n hours after the fixture's base date, so a
// higher n is a later flight unless a time is given.
FlightRecord landing(int n, std::optional<double> settleAfter, const char* icao = "C172", long long startedAt = -1) {
    std::vector<FlightEventSnapshot> events{event(Kind::takeoff, point(0, 500, 0)),
                                            event(Kind::touchdown, point(100, 500, -300), 1.3)};
    if (settleAfter) events.push_back(event(Kind::landingSettled, point(100 + *settleAfter, 500, 0)));
    FlightRecord r = fixture::record({}, events);
    r.id = fixture::id(n);
    r.startedAt = fixture::date(startedAt < 0 ? n * 3600LL : startedAt);
    if (icao) r.aircraftICAO = icao;
    return r;
}

TEST(LandingRecord, CopiesTheTouchdownFacts) {
    FlightRecord r = landing(1, 3);
    r.aircraftTail = "  HB-ABC\n";
    r.summary.peakLandingG = 1.6;
    // A non-finite side value is dropped alone and the record survives.
    r.events[1].sample.gsKt = std::numeric_limits<double>::infinity();
    const auto l = LandingRecord::make(r);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->touchdownVsFpm, -300);
    EXPECT_EQ(l->touchdownIasKt, 100);
    EXPECT_FALSE(l->touchdownGsKt);
    EXPECT_EQ(l->touchdownG, 1.3);
    EXPECT_EQ(l->peakLandingG, 1.6);
    EXPECT_EQ(l->aircraftTail, "HB-ABC");
    EXPECT_EQ(l->bounced, false);

    // The vertical speed is the one fact a landing can't do without, so NaN here gives no record
    // at all.
    r.events[1].sample.vsFpm = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(LandingRecord::make(r));
    r.events.erase(r.events.begin() + 1);
    EXPECT_FALSE(LandingRecord::make(r));
}

TEST(LandingRecord, BounceIsALateSettle) {
    // A settle counts as late when it comes more than 3.5 s after the touchdown. 3.5 and 3.5625
    // are exact in binary, so the limit is tested without rounding noise.
    EXPECT_EQ(LandingRecord::make(landing(1, 3.5))->bounced, false);
    EXPECT_EQ(LandingRecord::make(landing(1, 3.5625))->bounced, true);
    EXPECT_EQ(LandingRecord::make(landing(1, 3.6))->bounced, true);
    EXPECT_EQ(LandingRecord::make(landing(1, std::nullopt))->bounced, std::nullopt);
    // A settle before the touchdown is ignored; the first at or after it decides.
    FlightRecord r = landing(1, 5);
    // If this settle at 50 s were taken, it would lie before the touchdown at 100 s and not be
    // late. The one at 105 s decides.
    r.events.insert(r.events.begin() + 1, event(Kind::landingSettled, point(50, 500, 0)));
    EXPECT_EQ(LandingRecord::make(r)->bounced, true);
}

TEST(LandingRecord, NormalisesTheAircraftType) {
    const struct {
        const char* stored;
        std::optional<std::string> icao;
    } cases[] = {{" c172\n", "C172"}, {"   ", std::nullopt}, {"\u00a0b738\u2028", "B738"}, {nullptr, std::nullopt}};
    // The type is trimmed and put in upper case, where a no-break space and a line separator count
    // as blanks too. A type of blanks only is the same as none.
    for (const auto& c : cases) {
        EXPECT_EQ(LandingRecord::make(landing(1, 3, c.stored))->aircraftICAO, c.icao) << (c.stored ? c.stored : "none");
    }
}

TEST(LandingRecord, AllNewestFirstWithTiesByIdText) {
    // Two flights share the start time 500, so only their ids can order them.
    std::vector<FlightRecord> records{landing(1, 3, "C172", 100), landing(0x0201, 3, "C172", 500),
                                      landing(0x0102, 3, "C172", 500), landing(4, 3, "C172", 900)};
    records[0].events.erase(records[0].events.begin() + 1);  // no touchdown
    const auto all = LandingRecord::all(records);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, fixture::id(4));
    EXPECT_EQ(all[1].id, fixture::id(0x0201));  // "…0201" sorts after "…0102"
    EXPECT_EQ(all[2].id, fixture::id(0x0102));
}

TEST(LandingRecord, PreviousComparableIsTheNewestEarlierOneOfTheSameTypeWithAKnownBounce) {
    // Start times follow the numbers. Going back from flight 4, flight 3 has another type and
    // flight 2 an unknown bounce, which leaves flight 1.
    std::vector<FlightRecord> records{
        landing(1, 3, "C172"),             // the answer
        landing(2, std::nullopt, "C172"),  // bounce unknown
        landing(3, 3, "B738"),             // another type
        landing(4, 3, " c172 "),           // the landing itself
        landing(5, 3, "C172"),             // later
    };
    const auto all = LandingRecord::all(records);
    const LandingRecord self = *LandingRecord::make(records[3]);
    EXPECT_EQ(LandingRecord::previousComparable(self, all)->id, fixture::id(1));
    // The wanted type is normalised like the stored ones. Flights 1, 2, 4 and 5 match, since here
    // an unknown bounce does not exclude a landing.
    EXPECT_EQ(LandingRecord::sameAircraft(all, std::string("\tc172")).size(), 4u);
    EXPECT_TRUE(LandingRecord::sameAircraft(all, std::string(" ")).empty());

    const LandingRecord noType = *LandingRecord::make(landing(6, 3, nullptr));
    // A landing without a type is comparable to none, although earlier ones exist.
    EXPECT_FALSE(LandingRecord::previousComparable(noType, all));
}

}  // namespace

}  // namespace jovra
