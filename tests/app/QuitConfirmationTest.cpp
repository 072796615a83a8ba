#include "app/QuitConfirmation.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace jovra;
using namespace std::chrono;

const WallDate nine = sys_days{2026y / 3 / 14} + hours{9};

FlightRecorder::UnstoredFlight flightAt(WallDate started, int error = ENOSPC) {
    FlightRecorder::UnstoredFlight flight;
    flight.startedAt = started;
    flight.error = std::error_code(error, std::generic_category());
    return flight;
}

TEST(QuitConfirmation, AsksOnlyWhileFlightsWaitAndSaysWhatQuittingCosts) {
    EXPECT_FALSE(QuitConfirmation::make({}, "/home/pilot/.local/share/JOVRA Desktop"));

    const auto one = QuitConfirmation::make({flightAt(nine)}, "/data/JOVRA Desktop");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->title, "Flights Not Saved");
    EXPECT_EQ(one->message, "1 recorded flight is not saved yet.");
    EXPECT_EQ(one->details,
              "It could not be saved in /data/JOVRA Desktop. Free some space and keep JOVRA Desktop running: it is "
              "saved within a few seconds. If you quit now, it may be dropped.\n\n• started 2026-03-14 09:00:00 UTC");

    // The flight in the air whose checkpoint failed counts as well.
    auto inTheAir = flightAt(nine + minutes{95});
    inTheAir.inProgress = true;
    const auto two = QuitConfirmation::make({flightAt(nine), inTheAir}, "/data");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->message, "2 recorded flights are not saved yet.");
    EXPECT_EQ(two->details,
              "They could not be saved in /data. Free some space and keep JOVRA Desktop running: they are saved "
              "within a few seconds. If you quit now, they may be dropped.\n\n• started 2026-03-14 09:00:00 UTC\n• "
              "started 2026-03-14 10:35:00 UTC, in progress");
}

// Freeing space is advised only where every flight waits for room; otherwise the folder
// cannot be written, for the first reason that is not room, worded as the notice words it.
TEST(QuitConfirmation, TheAdviceFitsWhatKeepsTheFlightsUnsaved) {
    const std::string freeSpaceOne =
        "Free some space and keep JOVRA Desktop running: it is saved within a few seconds.";
    const std::string freeSpace =
        "Free some space and keep JOVRA Desktop running: they are saved within a few seconds.";
    const auto cannotWrite = [](const std::string& reason, bool one) {
        return "The folder cannot be written (" + reason +
               "). Keep JOVRA Desktop running: " + (one ? "it is" : "they are") +
               " saved within a few seconds once the folder can be written.";
    };
    struct Case {
        const char* name;
        std::vector<int> errors;  // the last one the flight in the air's
        std::string advice;
    } cases[] = {
        {"full disk", {ENOSPC}, freeSpaceOne},
        {"quota spent", {EDQUOT}, freeSpaceOne},
        {"read-only", {EROFS}, cannotWrite("Read-only file system", true)},
        {"not the user's to write", {EACCES}, cannotWrite("Permission denied", true)},
        {"full disk and quota", {ENOSPC, EDQUOT}, freeSpace},
        {"full, then read-only in the air", {ENOSPC, EROFS}, cannotWrite("Read-only file system", false)},
        {"the first reason that is not room", {EDQUOT, EACCES, EROFS}, cannotWrite("Permission denied", false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FlightRecorder::UnstoredFlight> flights;
        for (const int error : c.errors) flights.push_back(flightAt(nine + hours{flights.size()}, error));
        flights.back().inProgress = c.errors.size() > 1;
        const auto ask = QuitConfirmation::make(flights, "/data");
        ASSERT_TRUE(ask);
        const bool one = flights.size() == 1;
        EXPECT_EQ(ask->title, "Flights Not Saved");
        EXPECT_EQ(ask->message, one ? "1 recorded flight is not saved yet."
                                    : std::to_string(flights.size()) + " recorded flights are not saved yet.");
        // The paragraph, then a blank line before the list of flights.
        const std::string opening = std::string(one ? "It" : "They") + " could not be saved in /data. " + c.advice +
                                    " If you quit now, " + (one ? "it" : "they") + " may be dropped.\n\n• started ";
        EXPECT_EQ(ask->details.substr(0, opening.size()), opening);
    }
}

}  // namespace
