// Lists the flights stored in a support folder with their scores, as the pilot
// rating counts them.
//
//   build/bench/flight_scores [support folder]
//
// The folder defaults to the application's own, $XDG_DATA_HOME/JOVRA Desktop.
#include "flight/FlightStore.h"
#include "sys/settings/AppFolders.h"
#include "scoring/FlightRatingEvaluation.h"
#include "scoring/RatingConfiguration.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace jovra;

int main(int argc, char** argv) {
    std::filesystem::path folder;
    if (argc > 1) {
        folder = argv[1];
    } else if (auto support = AppFolders::supportDirectory()) {
        folder = *support;
    } else {
        std::fprintf(stderr, "no home folder: name the support folder\n");
        return 64;
    }
    const FlightStore store = FlightStore::inSupportFolder(folder);
    const auto flights = store.loadAll();
    std::printf("%zu stored flight(s) in %s\n", flights.size(), store.directory.c_str());
    if (std::filesystem::exists(store.inProgressURL))
        std::printf("a flight in progress: %s\n", store.inProgressURL.c_str());
    for (const FlightRecord& flight : flights) {
        const auto eval = FlightRatingEvaluation::evaluate(flight, RatingConfiguration{});
        std::printf("\n%s\n", store.fileFor(flight.id).c_str());
        std::printf("  %s -> %s, %.0f s simulated, %zu events, %lld track samples%s\n",
                    flight.departureIdent.value_or("?").c_str(), flight.arrivalIdent.value_or("?").c_str(),
                    flight.summary.simDurationSec, flight.events.size(),
                    static_cast<long long>(flight.summary.trackSampleCount), flight.interrupted ? ", interrupted" : "");
        if (flight.summary.touchdownVsFpm) std::printf("  touchdown %.0f fpm\n", *flight.summary.touchdownVsFpm);
        std::printf("  rating: %s\n", std::string(rawValue(eval.eligibility)).c_str());
        if (eval.scores)
            std::printf("  scores: landing %d, approach %d, flight %d\n", ratingPoints(eval.scores->landing),
                        ratingPoints(eval.scores->approach), ratingPoints(eval.scores->flight));
    }
    return 0;
}
