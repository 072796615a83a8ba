#include "CircuitFixture.h"

#include <fstream>

#include "review/PilotReview.h"
#include "scoring/FlightRatingEvaluation.h"
#include "scoring/RatingConfiguration.h"

namespace jovra {

void CircuitFixture::SetUp() {
    PluginFixture::SetUp();
    script = std::make_unique<simhost::Script>(host, scriptOut);
}

double CircuitFixture::prepare(const std::string& file) {
    std::ifstream in(file);
    std::string line, error;
    double seconds = 0;
    while (std::getline(in, line)) {
        if (line.rfind("run ", 0) == 0) {
            seconds = std::stod(line.substr(4));
            continue;
        }
        if (line == "start") {
            start();
            continue;
        }
        if (line == "stop") continue;
        EXPECT_TRUE(script->runLine(line, &error)) << line << ": " << error;
    }
    return seconds;
}

double CircuitFixture::simTime() { return host.number("sim/time/total_flight_time_sec"); }

void CircuitFixture::runLine(const std::string& line) {
    std::string error;
    ASSERT_TRUE(script->runLine(line, &error)) << line << ": " << error;
}

std::string CircuitFixture::circuit() { return std::string(JOVRA_SOURCE_DIR) + "/simhost/flights/circuit.txt"; }

bool CircuitFixture::hasEvent(const FlightRecord& r, FlightEventSnapshot::Kind kind) {
    for (const auto& e : r.events)
        if (e.kind == kind) return true;
    return false;
}

void CircuitFixture::expectCircuitStored(const FlightStore& store, std::size_t others) {
    using Kind = FlightEventSnapshot::Kind;
    const auto flights = store.loadAll();
    ASSERT_EQ(flights.size(), others + 1);
    EXPECT_FALSE(std::filesystem::exists(store.inProgressURL));
    std::size_t circuits = 0;
    for (const FlightRecord& flight : flights) {
        if (!hasEvent(flight, Kind::takeoff)) continue;
        ++circuits;
        for (Kind k : {Kind::touchdown, Kind::landingSettled, Kind::complete})
            EXPECT_TRUE(hasEvent(flight, k)) << static_cast<int>(k);
        EXPECT_TRUE(flight.endedAt.has_value());

        const auto eval = FlightRatingEvaluation::evaluate(flight, RatingConfiguration{});
        EXPECT_EQ(eval.eligibility, PilotRatingEligibility::eligible) << rawValue(eval.eligibility);
        ASSERT_TRUE(eval.inputs && eval.scores);
        // Scripted touchdown at -160 fpm after a -650 fpm final.
        EXPECT_NEAR(eval.inputs->touchdownVsFpm, -160, 40);
        EXPECT_GT(eval.scores->landing, 0);
        EXPECT_GT(eval.scores->flight, 0);

        // The review's summary shows it as the last flight and the one that scored.
        const auto summary = PilotReview::summarise(flights, RatingConfiguration{});
        EXPECT_EQ(summary.flightCount, static_cast<std::int64_t>(flights.size()));
        ASSERT_TRUE(summary.last && summary.rating);
        EXPECT_EQ(summary.last->id, flight.id);
        EXPECT_EQ(summary.last->eligibility, PilotRatingEligibility::eligible);
        EXPECT_EQ(summary.last->touchdownVsFpm, flight.summary.touchdownVsFpm);
        EXPECT_EQ(summary.rating->scoredFlights, 1);
        EXPECT_EQ(summary.rating->landing, ratingPoints(eval.scores->landing));
        EXPECT_EQ(summary.rating->approach, ratingPoints(eval.scores->approach));
    }
    EXPECT_EQ(circuits, 1u);
}

}  // namespace jovra
