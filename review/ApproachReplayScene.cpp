/*
 * Builds the still parts of an approach replay from a stored flight: ApproachReplay picks the
 * window, a trimmed copy of the record yields the window's profile, and the replay's runs become
 * map polylines.
 */
#include "review/ApproachReplayScene.h"

#include "scoring/FlightDebrief.h"

namespace jovra {

namespace {
std::vector<ApproachReplayScene::Polyline> lines(const std::vector<std::vector<TrackSample>>& runs) {
    std::vector<ApproachReplayScene::Polyline> result;
    result.reserve(runs.size());
    for (const auto& run : runs) {
        auto& line = result.emplace_back();
        line.reserve(run.size());
        for (const auto& s : run) line.push_back({s.lat, s.lon});
    }
    return result;
}
}  // namespace

std::optional<ApproachReplayScene> ApproachReplayScene::make(const FlightRecord& record,
                                                             std::optional<double> touchdownT, std::string title) {
    auto replay = ApproachReplay::make(record, touchdownT);
    if (!replay) return std::nullopt;

    // The window's own record: its samples, only the chosen touchdown, and an early end
    // only when the window reaches the end of the recording.
    FlightRecord window = record;
    window.track = replay->samples;
    window.events.clear();
    // The time is compared exactly, so a touchdownT that is not the very simTimeSec of a touchdown
    // event leaves the window without one.
    if (touchdownT)
        for (const auto& event : record.events)
            if (event.kind == FlightEventSnapshot::Kind::touchdown && event.simTimeSec == *touchdownT)
                window.events.push_back(event);
    window.interrupted = record.interrupted && replay->reachesRecordingEnd;

    ApproachReplayScene scene;
    scene.id = record.id;
    scene.title = std::move(title);
    // Debrief and profile are both computed from the trimmed copy, so they treat the window as if
    // it were the whole flight.
    scene.profile = FlightProfile::make(window, FlightDebrief::make(window));
    scene.flightLines = lines(replay->flightRuns);
    scene.approachLines = lines(replay->runs);
    scene.region = ApproachReplay::region(replay->samples, 1.5, 0.01);
    // Moved last, because the lines and the region above still read from the replay.
    scene.replay = std::move(*replay);
    return scene;
}

}  // namespace jovra
