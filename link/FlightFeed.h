#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "link/AircraftIdentity.h"
#include "link/AirportReport.h"
#include "link/FlightSample.h"
#include "link/FlightState.h"
#include "link/FlightTelemetry.h"
#include "link/MapHeadingResolver.h"
#include "link/RouteTrail.h"
#include "link/WeatherReport.h"
#include "sys/dispatch/SerialQueue.h"

namespace jovra {

// Collects everything the simulator plug-in reports: decodes each datagram on its own
// queue, keeps the latest flight picture for the Flight Bar, keeps the map's position
// and trail (at most three updates a second), caches airport details and turns every
// flight-state datagram into a FlightSample once telemetry is known.
class FlightFeed : public std::enable_shared_from_this<FlightFeed> {
public:
    struct Position {
        double latitude = 0;
        double longitude = 0;
        std::optional<double> trackTrueDeg;  // the resolved map heading, not the raw track
        bool operator==(const Position&) const = default;
    };

    // The latest flight picture. Times are uptime seconds. Fields are only ever replaced
    // by newer values, so readers judge age by the matching time.
    struct Snapshot {
        std::optional<FlightTelemetry> telemetry;
        std::optional<double> telemetryAt;
        std::optional<double> statusAt;
        std::optional<AirportReport> airports;
        std::map<std::string, AirportReport> airportDetail;
        std::optional<WeatherReport> weather;
        std::optional<AircraftIdentity> identity;
        std::optional<FlightState> flightState;
        std::optional<double> flightStateAt;
        std::optional<Position> position;
        RouteTrail route;
        std::int64_t rejected = 0;
        std::int64_t unknown = 0;

        // Field by field, but a NaN the plug-in sent (weather, flight state, report origin)
        // equals itself: the Flight Bar republishes only on a change, and a snapshot that
        // never equals itself would make it redraw on every tick.
        bool operator==(const Snapshot& other) const;
    };

    using SampleCallback = std::function<void(const FlightSample&)>;

    static constexpr std::size_t kDetailCacheSize = 64;
    // Datagrams waiting on the queue beyond this are counted as rejected and dropped,
    // so a flood cannot grow memory without bound. A few seconds of normal traffic.
    static constexpr std::size_t kMaxPendingDatagrams = 1024;
    static constexpr double kFixInterval = 1.0 / 3.0;
    static constexpr double kStatusFreshSec = 1.5;
    static constexpr double kHelloIntervalSec = 2.0;
    // While the plug-in reports and no pose goes out, a hello this often keeps this
    // application its peer: the plug-in gives a silent peer's place to any sender.
    static constexpr double kKeepPlaceIntervalSec = 0.5;

    static std::shared_ptr<FlightFeed> make(SampleCallback onSample = {});
    ~FlightFeed();

    FlightFeed(const FlightFeed&) = delete;
    FlightFeed& operator=(const FlightFeed&) = delete;

    // Takes one datagram and its arrival time from any thread; returns at once.
    void ingest(std::span<const std::uint8_t> datagram, double at);

    // Handles one datagram now, on the caller's thread. The queue runs this for every
    // ingested datagram; tests and benchmarks call it directly.
    void handle(std::span<const std::uint8_t> datagram, double at);

    // A copy of the latest picture, taken under the lock.
    Snapshot snapshot() const;

    // True when a hello is to be sent now: the plug-in has been silent for 1.5 s and the
    // last hello allowed is at least 2 s old; or it reports, no pose was sent in the
    // last half second (`lastPoseAt`, uptime) and the last hello is half a second old.
    bool shouldSayHello(double now, std::optional<double> lastPoseAt);

    // True once per airport until its detail reply is cached (or after it was evicted).
    bool shouldAskDetail(const std::string& ident);

    // The map heading's memory, for inspection.
    std::optional<double> heldMapHeading() const;

    // Returns when every datagram ingested before the call has been handled.
    void drain();

    SerialQueue& queue() { return queue_; }

private:
    explicit FlightFeed(SampleCallback onSample);

    void handleStatus(std::span<const std::uint8_t> datagram, double at);
    void handleFlightState(std::span<const std::uint8_t> datagram, double at);
    void handleAirports(std::span<const std::uint8_t> datagram);
    void storeDetailLocked(const std::string& ident, AirportReport report);
    void updateFixLocked(const FlightTelemetry& telemetry, double at);
    void countRejected();

    const SampleCallback onSample_;
    SerialQueue queue_;
    std::atomic<std::size_t> pending_{0};

    mutable std::mutex lock_;
    Snapshot state_;
    std::deque<std::string> detailOrder_;
    std::set<std::string> detailAsked_;
    std::optional<double> lastHelloAt_;
    MapHeadingResolver mapHeading_;
    std::optional<double> lastFixAt_;
};

}  // namespace jovra
