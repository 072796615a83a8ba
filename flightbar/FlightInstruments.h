#pragma once

#include "flightbar/FlightBarStatus.h"
#include "link/FlightFeed.h"
#include "link/FlightTelemetry.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace jovra {

// Points in a drawing rectangle whose y grows downwards.
struct PointF {
    double x = 0;
    double y = 0;
    bool operator==(const PointF&) const = default;
};
struct Segment {
    PointF a;
    PointF b;
    bool operator==(const Segment&) const = default;
};
struct BoxF {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
};
using Polygon = std::vector<PointF>;

// Everything the FLIGHT tab shows, computed from the latest telemetry. Rebuilt on
// every refresh; the views only draw it.
struct FlightInstruments {
    struct Tape {
        std::string label;
        std::optional<std::string> value;
        std::string unit;
    };
    struct VerticalSpeed {
        std::optional<float> fpm;
        std::optional<std::string> text;
        std::string arrow;  // " " without a value, "▲", "▼" or "—"
        FlightBarStatus::Tone arrowTone = FlightBarStatus::Tone::dim;
    };
    struct Attitude {
        double pitch = 0;
        double bank = 0;
        std::optional<double> headingDeg;
        std::optional<double> iasKt;
        std::optional<double> altFt;
    };
    struct RailCell {
        std::string label;
        std::optional<std::string> value;
    };
    struct CardinalMark {
        char letter = 'N';
        double offset = 0;
        bool operator==(const CardinalMark&) const = default;
    };

    Tape airspeed;
    Tape altitude;
    VerticalSpeed verticalSpeed;
    Attitude attitude;
    std::array<RailCell, 5> rail;
    bool stale = true;

    // The canvas the pane is laid out on, then scaled by 0.8.
    static constexpr double kCanvasWidth = 770;
    static constexpr double kCanvasHeight = 352;
    static constexpr double kScale = 0.8;
    static constexpr double kPitchPointsPerDegree = 5.8;
    static constexpr double kHeadingPointsPerDegree = 6;
    static constexpr double kAirspeedPointsPerKnot = 2.4;
    static constexpr double kAirspeedTickKt = 10;
    static constexpr double kAltitudePointsPerFoot = 0.05;
    static constexpr double kAltitudeTickFt = 200;

    static FlightInstruments make(const std::optional<FlightTelemetry>& telemetry, bool stale);
    // Each card's words as a screen reader reads them, label, value and unit: airspeed,
    // altitude, vertical speed, then the rail from left to right.
    std::array<std::string, 8> readouts() const;
    // Stale without a telemetry time or when it is more than 1 s older than `now`.
    static bool isStale(const FlightFeed::Snapshot& flight, double now);

    // The bank-scale radius of an indicator `height` high.
    static double bankRadius(double height);
    static std::vector<CardinalMark> cardinalMarks(double heading);

    // Shapes of the attitude indicator in a rectangle.
    static Segment hairLine(const BoxF& r);
    static std::vector<Segment> bankTicks(const BoxF& r, double radius, const std::vector<double>& ticks);
    static Polygon bankIndex(const BoxF& r, double radius, double inset, double height, bool pointsDown);
    static std::vector<Segment> trendTicks(const BoxF& r, double value, double pointsPerUnit, double step);
    static std::vector<Segment> headingTicks(const BoxF& r, double heading, double pointsPerDegree);
    static std::array<Polygon, 3> aircraftReference(const BoxF& r);
};

// The aircraft arrowhead of the maps: pointing up, with a notch in its base.
Polygon chevron(const BoxF& r);

}  // namespace jovra
