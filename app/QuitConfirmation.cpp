#include "app/QuitConfirmation.h"

#include "app/StorageReason.h"
#include "flight/FlightStore.h"

#include <algorithm>

namespace jovra {

std::optional<QuitConfirmation> QuitConfirmation::make(const std::vector<FlightRecorder::UnstoredFlight>& flights,
                                                       const std::string& folder) {
    if (flights.empty()) return std::nullopt;
    const bool one = flights.size() == 1;
    QuitConfirmation ask;
    ask.title = "Flights Not Saved";
    ask.message = one ? "1 recorded flight is not saved yet."
                      : std::to_string(flights.size()) + " recorded flights are not saved yet.";
    std::string started;
    for (const auto& flight : flights) {
        // The stored form of the date, without the "T" and "Z" a reader stumbles on.
        std::string date = formatInternetDate(flight.startedAt);
        date[10] = ' ';
        date.back() = ' ';
        started += "\n• started " + date + "UTC" + (flight.inProgress ? ", in progress" : "");
    }
    // Freeing space helps only where room is what they wait for; a folder that cannot be
    // written is told as such, for the first reason given that is not room.
    const auto notRoom = std::find_if(flights.begin(), flights.end(), [](const auto& flight) {
        return flight.error && !FlightStore::isNoRoom(flight.error);
    });
    const std::string advice =
        notRoom == flights.end()
            ? "Free some space and keep JOVRA Desktop running: " + std::string(one ? "it is" : "they are") +
                  " saved within a few seconds."
            : "The folder cannot be written (" + StorageReason::text(notRoom->error) +
                  "). Keep JOVRA Desktop running: " + (one ? "it is" : "they are") +
                  " saved within a few seconds once the folder can be written.";
    ask.details = std::string(one ? "It" : "They") + " could not be saved in " + folder + ". " + advice +
                  " If you quit now, " + (one ? "it" : "they") + " may be dropped.\n" + started;
    return ask;
}

}  // namespace jovra
