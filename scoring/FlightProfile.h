#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flight/FlightRecord.h"
#include "scoring/FlightDebrief.h"

namespace jovra {

// Altitude over time of one stored flight, as the profile chart draws it.
struct FlightProfile {
    enum class Phase { ground, air };
    struct Point {
        double t = 0;
        double altFt = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct Run {
        int id = 0;  // index in runs
        Phase phase = Phase::air;
        std::vector<Point> points;  // never empty
        friend bool operator==(const Run&, const Run&) = default;
    };
    struct Gap {
        double fromT = 0;
        double toT = 0;
        double fromAltFt = 0;
        double toAltFt = 0;
        friend bool operator==(const Gap&, const Gap&) = default;
    };
    struct Marker {
        double t = 0;
        double altFt = 0;
        friend bool operator==(const Marker&, const Marker&) = default;
    };
    struct Caption {
        enum class Anchor { leading, center, trailing };
        enum class Tone { normal, warning };
        std::string text;
        double fraction = 0;
        Anchor anchor = Anchor::center;
        Tone tone = Tone::normal;
        friend bool operator==(const Caption&, const Caption&) = default;
    };

    std::vector<Run> runs;
    std::vector<Gap> gaps;
    double lowerFt = 0;
    double upperFt = 1000;
    std::vector<double> gridlinesFt;
    double startT = 0;
    double endT = 0;
    // The flight's start on the simulator clock: every caption counts its time from here,
    // as the flight's duration does.
    double originT = 0;
    std::optional<Marker> takeoff;
    std::optional<Marker> touchdown;
    std::optional<Marker> interruptedEnd;
    std::optional<Marker> peak;

    // The debrief must be the one built from the same record.
    static FlightProfile make(const FlightRecord& record, const FlightDebrief& debrief);

    // The view's caption texts placed along the time axis; captions closer than 0.22
    // of the axis merge into one.
    std::vector<Caption> captions(const std::optional<std::string>& takeoffText,
                                  const std::optional<std::string>& touchdownText,
                                  const std::optional<std::string>& endText) const;
    // Seconds since the flight began at simulator time t.
    double elapsed(double t) const { return t - originT; }
    // The point nearest in time to t, when it lies within the tolerance.
    std::optional<Point> nearestPoint(double t, double tolerance) const;

    friend bool operator==(const FlightProfile&, const FlightProfile&) = default;
};

}  // namespace jovra
