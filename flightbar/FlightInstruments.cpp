#include "flightbar/FlightInstruments.h"

#include "flightbar/FixedText.h"
#include "link/Geo.h"
#include "ui/style/ReadoutFormat.h"

#include <cmath>

namespace jovra {
namespace {

constexpr int kMaxTicks = 200;

// Tick values from ceil(low/step)·step to floor(high/step)·step, at most kMaxTicks.
template <typename Emit>
void ticksBetween(double low, double high, double step, Emit emit) {
    if (!std::isfinite(low) || !std::isfinite(high) || !(step > 0)) return;
    const double first = std::ceil(low / step);
    const double last = std::floor(high / step);
    int count = 0;
    for (double k = first; k <= last && count < kMaxTicks; k += 1, ++count) emit(k * step);
}

}  // namespace

bool FlightInstruments::isStale(const FlightFeed::Snapshot& flight, double now) {
    return !flight.telemetryAt || now - *flight.telemetryAt > 1.0;
}

FlightInstruments FlightInstruments::make(const std::optional<FlightTelemetry>& telemetry, bool stale) {
    using FlightBarStatus::Tone;
    FlightInstruments out;
    out.stale = stale;
    const FlightTelemetry* t = telemetry ? &*telemetry : nullptr;
    const auto text = [t](auto format, float FlightTelemetry::*field) -> std::optional<std::string> {
        if (!t) return std::nullopt;
        return format(t->*field);
    };
    out.airspeed = {"IAS", text(ReadoutFormat::speed, &FlightTelemetry::iasKt), "KTS"};
    out.altitude = {"ALT", text(ReadoutFormat::altitude, &FlightTelemetry::altFt), "FT"};

    auto& vs = out.verticalSpeed;
    if (t) vs.fpm = t->vsFpm;
    vs.text = text(ReadoutFormat::verticalSpeed, &FlightTelemetry::vsFpm);
    if (!vs.fpm) {
        vs.arrow = " ";
    } else if (*vs.fpm > 50.0f) {
        vs.arrow = "\u25B2";
        vs.arrowTone = Tone::go;
    } else if (*vs.fpm < -50.0f) {
        vs.arrow = "\u25BC";
        vs.arrowTone = Tone::warn;
    } else {
        vs.arrow = "\u2014";
    }

    if (t) {
        out.attitude.pitch = t->pitchDeg;
        out.attitude.bank = t->bankDeg;
        const double heading = t->hdgMagDeg;
        if (std::isfinite(heading)) {
            double h = std::fmod(heading, 360.0);
            if (h < 0) h += 360.0;
            out.attitude.headingDeg = h;
        }
        out.attitude.iasKt = t->iasKt;
        out.attitude.altFt = t->altFt;
    }

    out.rail = {RailCell{"HDG", text(ReadoutFormat::heading, &FlightTelemetry::hdgMagDeg)},
                RailCell{"TAS", text(ReadoutFormat::speed, &FlightTelemetry::tasKt)},
                RailCell{"GS", text(ReadoutFormat::speed, &FlightTelemetry::gsKt)},
                RailCell{"LAT", t ? std::optional(fixedText(t->latDeg, 4, true)) : std::nullopt},
                RailCell{"LON", t ? std::optional(fixedText(t->lonDeg, 4, true)) : std::nullopt}};
    return out;
}

std::array<std::string, 8> FlightInstruments::readouts() const {
    const auto words = [](const std::string& label, const std::optional<std::string>& value, const char* unit) {
        std::string out = label + " " + value.value_or(ReadoutFormat::missing);
        return *unit ? out + " " + unit : out;
    };
    return {words(airspeed.label, airspeed.value, airspeed.unit.c_str()),
            words(altitude.label, altitude.value, altitude.unit.c_str()),
            words("V/S", verticalSpeed.text, "FPM"),
            words(rail[0].label, rail[0].value, ""),
            words(rail[1].label, rail[1].value, ""),
            words(rail[2].label, rail[2].value, ""),
            words(rail[3].label, rail[3].value, ""),
            words(rail[4].label, rail[4].value, "")};
}

double FlightInstruments::bankRadius(double height) { return std::fmin(0.5 * height - 8, 122); }

std::vector<FlightInstruments::CardinalMark> FlightInstruments::cardinalMarks(double heading) {
    static constexpr std::array<std::pair<char, double>, 4> table{{{'N', 0}, {'E', 90}, {'S', 180}, {'W', 270}}};
    std::vector<CardinalMark> marks;
    for (const auto& [letter, angle] : table) {
        double d = std::fmod(angle - heading, 360.0);
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        if (std::isfinite(d) && std::fabs(d) <= 44) marks.push_back({letter, d * kHeadingPointsPerDegree});
    }
    return marks;
}

Segment FlightInstruments::hairLine(const BoxF& r) { return {{r.x, r.midY()}, {r.maxX(), r.midY()}}; }

std::vector<Segment> FlightInstruments::bankTicks(const BoxF& r, double radius, const std::vector<double>& ticks) {
    std::vector<Segment> out;
    const double cx = r.midX();
    const double cy = r.midY();
    for (double t : ticks) {
        const double length = std::fabs(t) < 30 ? 7 : 11;
        for (double angle : {t, -t}) {
            const double s = std::sin(angle * geo::kRadiansPerDegree);
            const double c = std::cos(angle * geo::kRadiansPerDegree);
            out.push_back(
                {{cx + radius * s, cy - radius * c}, {cx + (radius - length) * s, cy - (radius - length) * c}});
        }
    }
    return out;
}

Polygon FlightInstruments::bankIndex(const BoxF& r, double radius, double inset, double height, bool pointsDown) {
    const double cx = r.midX();
    const double y0 = r.midY() - radius + inset;
    if (pointsDown) return {{cx - 6.5, y0}, {cx + 6.5, y0}, {cx, y0 + height}};
    return {{cx, y0}, {cx - 6.5, y0 + height}, {cx + 6.5, y0 + height}};
}

std::vector<Segment> FlightInstruments::trendTicks(const BoxF& r, double value, double pointsPerUnit, double step) {
    std::vector<Segment> out;
    const double halfSpan = 0.5 * r.height / std::fmax(pointsPerUnit, 0.0001) + step;
    ticksBetween(value - halfSpan, value + halfSpan, step, [&](double tick) {
        const double y = r.midY() - (tick - value) * pointsPerUnit;
        if (y >= r.y && y <= r.maxY()) out.push_back({{r.x + 5, y}, {r.maxX() - 5, y}});
    });
    return out;
}

std::vector<Segment> FlightInstruments::headingTicks(const BoxF& r, double heading, double pointsPerDegree) {
    std::vector<Segment> out;
    const double halfSpan = 0.5 * r.width / pointsPerDegree + 5;
    ticksBetween(heading - halfSpan, heading + halfSpan, 5, [&](double d) {
        const double x = r.midX() + (d - heading) * pointsPerDegree;
        if (x < r.x || x > r.maxX()) return;
        const double height = std::fabs(std::fmod(d, 10.0)) < 0.001 ? 9 : 5;
        out.push_back({{x, r.maxY()}, {x, r.maxY() - height}});
    });
    return out;
}

std::array<Polygon, 3> FlightInstruments::aircraftReference(const BoxF& r) {
    const double cx = r.midX();
    const double cy = r.midY();
    Polygon left{{cx - 84, cy - 3},  {cx - 28, cy - 3}, {cx - 28, cy + 13},
                 {cx - 34, cy + 13}, {cx - 34, cy + 3}, {cx - 84, cy + 3}};
    Polygon right;
    for (const PointF& p : left) right.push_back({2 * cx - p.x, p.y});
    Polygon diamond{{cx, cy - 7}, {cx + 7, cy}, {cx, cy + 7}, {cx - 7, cy}};
    return {left, right, diamond};
}

Polygon chevron(const BoxF& r) {
    return {{r.midX(), r.y}, {r.maxX(), r.maxY()}, {r.midX(), r.maxY() - 0.28 * r.height}, {r.x, r.maxY()}};
}

}  // namespace jovra
