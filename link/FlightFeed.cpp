#include "link/FlightFeed.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "link/DatagramLayout.h"
#include "link/DatagramReader.h"
#include "link/StatusMessage.h"

namespace jovra {

namespace {

bool validLatitude(double v) { return std::isfinite(v) && std::fabs(v) <= 90.0; }
bool validLongitude(double v) { return std::isfinite(v) && std::fabs(v) <= 180.0; }

bool coordinatesValid(const AirportReport& report) {
    for (const auto& a : report.airports) {
        if (!validLatitude(a.latitude) || !validLongitude(a.longitude)) return false;
    }
    for (const auto& r : report.runways) {
        if (!validLatitude(r.aLatitude) || !validLongitude(r.aLongitude) || !validLatitude(r.bLatitude) ||
            !validLongitude(r.bLongitude)) {
            return false;
        }
    }
    return true;
}

std::optional<double> widened(std::optional<float> v) {
    if (!v) return std::nullopt;
    return double(*v);
}

// Equality in which NaN equals NaN, for values the plug-in may send non-finite.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool same(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || same(*a, *b);
}

bool same(const FlightState& a, const FlightState& b) {
    return a.onGround == b.onGround && same(a.aglFt, b.aglFt) && same(a.gLoad, b.gLoad) &&
           same(a.simTimeSec, b.simTimeSec) && a.run == b.run;
}

bool same(const WeatherConditions& a, const WeatherConditions& b) {
    return same(a.windDirTrueDeg, b.windDirTrueDeg) && same(a.windSpeedKt, b.windSpeedKt) && same(a.qnhHpa, b.qnhHpa) &&
           same(a.visibilitySm, b.visibilitySm) && same(a.oatC, b.oatC);
}

bool same(const WeatherReport& a, const WeatherReport& b) {
    if (a.conditions.has_value() != b.conditions.has_value()) return false;
    if (a.conditions && !same(*a.conditions, *b.conditions)) return false;
    return a.metar == b.metar;
}

// Airport and runway coordinates are checked finite before a report is stored; only
// the origin may hold a NaN.
bool same(const AirportReport& a, const AirportReport& b) {
    return same(a.originLatitude, b.originLatitude) && same(a.originLongitude, b.originLongitude) &&
           a.indexReady == b.indexReady && a.scanFinished == b.scanFinished && a.airports == b.airports &&
           a.runways == b.runways && a.detail == b.detail && a.fieldElevationFt == b.fieldElevationFt;
}

template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || same(*a, *b);
}

}  // namespace

bool FlightFeed::Snapshot::operator==(const Snapshot& o) const {
    return telemetry == o.telemetry && telemetryAt == o.telemetryAt && statusAt == o.statusAt &&
           same(airports, o.airports) &&
           std::equal(airportDetail.begin(), airportDetail.end(), o.airportDetail.begin(), o.airportDetail.end(),
                      [](const auto& x, const auto& y) { return x.first == y.first && same(x.second, y.second); }) &&
           same(weather, o.weather) && identity == o.identity && same(flightState, o.flightState) &&
           flightStateAt == o.flightStateAt && position == o.position && route == o.route && rejected == o.rejected &&
           unknown == o.unknown;
}

std::shared_ptr<FlightFeed> FlightFeed::make(SampleCallback onSample) {
    return std::shared_ptr<FlightFeed>(new FlightFeed(std::move(onSample)));
}

FlightFeed::FlightFeed(SampleCallback onSample)
    : onSample_(std::move(onSample)), queue_("com.velmorth.jovra.desktop.flightfeed", QueuePriority::utility) {}

FlightFeed::~FlightFeed() = default;

void FlightFeed::ingest(std::span<const std::uint8_t> datagram, double at) {
    if (pending_.fetch_add(1, std::memory_order_relaxed) >= kMaxPendingDatagrams) {
        pending_.fetch_sub(1, std::memory_order_relaxed);
        countRejected();
        return;
    }
    queue_.async([weak = weak_from_this(), bytes = std::vector<std::uint8_t>(datagram.begin(), datagram.end()), at] {
        if (auto self = weak.lock()) {
            self->pending_.fetch_sub(1, std::memory_order_relaxed);
            self->handle(bytes, at);
        }
    });
}

void FlightFeed::drain() { queue_.drain(); }

void FlightFeed::countRejected() {
    std::lock_guard guard(lock_);
    state_.rejected += 1;
}

void FlightFeed::handle(std::span<const std::uint8_t> datagram, double at) {
    if (datagram.size() < 4) {
        countRejected();
        return;
    }
    // Each branch decodes before it takes the lock and holds it only to store.
    switch (wire::readUInt32(datagram, 0)) {
    case wire::statusMagic: handleStatus(datagram, at); return;
    case wire::flightStateMagic: handleFlightState(datagram, at); return;
    case wire::identityMagic: {
        auto decoded = AircraftIdentity::decode(datagram);
        std::lock_guard guard(lock_);
        if (decoded) {
            state_.identity = *decoded;
        } else {
            state_.rejected += 1;
        }
        return;
    }
    case wire::weatherMagic: {
        auto decoded = WeatherReport::decode(datagram);
        std::lock_guard guard(lock_);
        if (decoded) {
            state_.weather = *decoded;
        } else {
            state_.rejected += 1;
        }
        return;
    }
    case wire::airportsMagic: handleAirports(datagram); return;
    default: {
        std::lock_guard guard(lock_);
        state_.unknown += 1;
        return;
    }
    }
}

void FlightFeed::handleStatus(std::span<const std::uint8_t> datagram, double at) {
    auto decoded = StatusMessage::decode(datagram);
    std::lock_guard guard(lock_);
    if (!decoded) {
        state_.rejected += 1;
        return;
    }
    state_.statusAt = at;
    const auto& telemetry = decoded->telemetry;
    if (!telemetry) return;
    // Compared in single precision as sent; the negated form also rejects NaN.
    if (!(std::fabs(telemetry->latDeg) <= 90.0f) || !(std::fabs(telemetry->lonDeg) <= 180.0f)) {
        state_.rejected += 1;
        return;
    }
    state_.telemetry = *telemetry;
    state_.telemetryAt = at;
    updateFixLocked(*telemetry, at);
}

void FlightFeed::updateFixLocked(const FlightTelemetry& telemetry, double at) {
    if (lastFixAt_ && at - *lastFixAt_ < kFixInterval) return;
    lastFixAt_ = at;
    const auto heading = mapHeading_.resolve(widened(telemetry.trackTrueDeg), double(telemetry.gsKt));
    const Position position{double(telemetry.latDeg), double(telemetry.lonDeg), heading};
    if (!state_.position || !(*state_.position == position)) state_.position = position;
    // The trail is only touched when it changes, so an unchanged trail keeps comparing equal cheaply.
    RouteTrail route = state_.route;
    if (route.append(position.latitude, position.longitude, heading)) state_.route = std::move(route);
}

void FlightFeed::handleFlightState(std::span<const std::uint8_t> datagram, double at) {
    auto decoded = FlightState::decode(datagram);
    std::optional<FlightSample> sample;
    {
        std::lock_guard guard(lock_);
        if (!decoded) {
            state_.rejected += 1;
            return;
        }
        state_.flightState = *decoded;
        state_.flightStateAt = at;
        if (state_.telemetry) {
            std::optional<std::string> nearest;
            if (state_.airports && !state_.airports->airports.empty()) nearest = state_.airports->airports.front().id;
            sample = FlightSample{*state_.telemetry, *decoded, std::move(nearest), state_.identity};
        }
    }
    // Outside the lock: the receiver takes its own lock and must never nest it in ours.
    if (sample && onSample_) onSample_(*sample);
}

void FlightFeed::handleAirports(std::span<const std::uint8_t> datagram) {
    auto decoded = AirportReport::decode(datagram);
    const bool valid = decoded && coordinatesValid(*decoded);
    std::lock_guard guard(lock_);
    if (!valid) {
        state_.rejected += 1;
        return;
    }
    const AirportReport& report = *decoded;
    if (!report.detail) {
        state_.airports = report;
    } else if (!report.airports.empty() && !report.airports.front().id.empty()) {
        storeDetailLocked(report.airports.front().id, report);
    }
    // A detail reply without a named airport cannot be filed; it is dropped uncounted.
}

void FlightFeed::storeDetailLocked(const std::string& ident, AirportReport report) {
    state_.airportDetail.insert_or_assign(ident, std::move(report));
    std::erase(detailOrder_, ident);
    detailOrder_.push_back(ident);
    while (detailOrder_.size() > kDetailCacheSize) {
        const std::string oldest = std::move(detailOrder_.front());
        detailOrder_.pop_front();
        state_.airportDetail.erase(oldest);
        // An evicted airport may be asked for again.
        detailAsked_.erase(oldest);
    }
}

FlightFeed::Snapshot FlightFeed::snapshot() const {
    std::lock_guard guard(lock_);
    return state_;
}

std::optional<double> FlightFeed::heldMapHeading() const {
    std::lock_guard guard(lock_);
    return mapHeading_.held();
}

bool FlightFeed::shouldSayHello(double now, std::optional<double> lastPoseAt) {
    std::lock_guard guard(lock_);
    const bool silent = !state_.statusAt || !(now - *state_.statusAt < kStatusFreshSec);
    // Poses keep the place by themselves.
    const bool posesFlow = lastPoseAt && now - *lastPoseAt < kKeepPlaceIntervalSec;
    if (!silent && posesFlow) return false;
    const double interval = silent ? kHelloIntervalSec : kKeepPlaceIntervalSec;
    const bool due = !lastHelloAt_ || now - *lastHelloAt_ >= interval;
    if (!due) return false;
    lastHelloAt_ = now;
    return true;
}

bool FlightFeed::shouldAskDetail(const std::string& ident) {
    if (ident.empty()) return false;
    std::lock_guard guard(lock_);
    if (state_.airportDetail.contains(ident)) return false;
    return detailAsked_.insert(ident).second;
}

}  // namespace jovra
