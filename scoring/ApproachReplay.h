#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "flight/FlightRecord.h"

namespace jovra {

// A closed range of replay times.
struct TimeRange {
    double lower = 0;
    double upper = 0;
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};

// The replay window of one flight: normally the last minute before touchdown and the
// roll-out after it, cleaned, ordered and split where the track breaks.
struct ApproachReplay {
    enum class Anchor { touchdown, endOfRecording };

    struct State {
        double time = 0;                    // clamped into [startT, endT]
        std::size_t index = 0;              // last sample at or before it
        std::optional<TrackSample> sample;  // none inside a gap
    };
    struct Position {
        double lat = 0;
        double lon = 0;
        std::optional<double> courseDeg;
        friend bool operator==(const Position&, const Position&) = default;
    };
    struct Region {
        double centerLat = 0;
        double centerLon = 0;
        double latSpan = 1;
        double lonSpan = 1;
        friend bool operator==(const Region&, const Region&) = default;
    };

    std::vector<TrackSample> samples;
    double startT = 0;
    double endT = 0;
    std::optional<double> touchdownT;
    Anchor anchor = Anchor::endOfRecording;
    bool startsLate = false;
    bool touchdownOutsideTrack = false;
    std::optional<TrackSample> touchdownFix;
    bool reachesRecordingEnd = false;
    std::vector<std::vector<TrackSample>> runs;
    std::vector<std::vector<TrackSample>> flightRuns;
    std::vector<TimeRange> gaps;

    // Absent when fewer than two usable samples, or fewer than two in the window, remain.
    static std::optional<ApproachReplay> make(const FlightRecord& record, std::optional<double> touchdownT);

    State state(double t) const;
    std::optional<Position> position(double t, bool interpolated) const;
    double step(double from, bool forward) const;
    std::size_t index(double t) const;
    static Region region(const std::vector<TrackSample>& samples, double padding, double minimumSpan);

    friend bool operator==(const ApproachReplay&, const ApproachReplay&) = default;
};

// Plays a replay window back against the caller's monotonic clock.
struct ReplayClock {
    TimeRange range;
    double position = 0;
    bool isPlaying = false;
    double anchorPosition = 0;
    double anchorNow = 0;

    // Starts or re-anchors playback; at or past the end it loops to the start.
    void play(double now);

    friend bool operator==(const ReplayClock&, const ReplayClock&) = default;
};

}  // namespace jovra
