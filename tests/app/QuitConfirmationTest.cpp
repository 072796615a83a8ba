#include "app/QuitConfirmation.h"

#include <gtest/gtest.h>

namespace {

using namespace jovra;
using namespace std::chrono;

FlightRecorder::UnstoredFlight flightAt(WallDate started) {
    FlightRecorder::UnstoredFlight flight;
    flight.startedAt = started;
    return flight;
}

TEST(QuitConfirmation, AsksOnlyWhileFlightsWaitAndSaysWhatQuittingCosts) {
    EXPECT_FALSE(QuitConfirmation::make({}, "/home/pilot/.local/share/JOVRA Desktop"));

    const WallDate nine = sys_days{2026y / 3 / 14} + hours{9};
    const auto one = QuitConfirmation::make({flightAt(nine)}, "/data/JOVRA Desktop");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->title, "Flights Not Saved");
    EXPECT_EQ(one->message, "1 recorded flight is not saved yet.");
    EXPECT_EQ(one->details,
              "It could not be saved in /data/JOVRA Desktop. Free some space and keep JOVRA Desktop running: it is "
              "saved within a few seconds. If you quit now, it may be dropped.\n• started 2026-03-14 09:00:00 UTC");

    // The flight in the air whose checkpoint failed counts as well.
    auto inTheAir = flightAt(nine + minutes{95});
    inTheAir.inProgress = true;
    const auto two = QuitConfirmation::make({flightAt(nine), inTheAir}, "/data");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->message, "2 recorded flights are not saved yet.");
    EXPECT_EQ(two->details,
              "They could not be saved in /data. Free some space and keep JOVRA Desktop running: they are saved "
              "within a few seconds. If you quit now, they may be dropped.\n• started 2026-03-14 09:00:00 UTC\n• "
              "started 2026-03-14 10:35:00 UTC, in progress");
}

}  // namespace
