#include "app/QuitConfirmation.h"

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
    ask.details = std::string(one ? "It" : "They") + " could not be saved in " + folder +
                  ". Free some space and keep JOVRA Desktop running: " + (one ? "it is" : "they are") +
                  " saved within a few seconds. If you quit now, " + (one ? "it" : "they") + " may be dropped." +
                  started;
    return ask;
}

}  // namespace jovra
