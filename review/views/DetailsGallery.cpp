#include "review/views/DetailsGallery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <chrono>
#include <cmath>

#include "review/views/FlightDetailsPane.h"
#include "review/views/ReplayPane.h"

namespace jovra {

namespace {

// A 16-minute circuit at 1 Hz: taxi, take-off roll, climb, level, descent, touchdown at
// −180 fpm and roll-out.
FlightRecord circuit(bool interrupted) {
    FlightRecord r;
    r.id = *Uuid::parse("7D444840-9DC0-11D1-B245-5FFDCE74FAD2");
    r.startedAt = std::chrono::system_clock::now() - std::chrono::hours(30);
    r.simStartSec = 1060;  // the takeoff
    r.aircraftICAO = "C172";
    r.aircraftTail = "D-EJVR";
    r.departureIdent = "LOWI";
    if (!interrupted) r.arrivalIdent = "LOWS";
    const double field = 1906;
    const double end = interrupted ? 640 : 980;
    double alt = field;
    double lat = 47.26;
    double lon = 11.34;
    for (double s = 0; s <= end; s += 1) {
        if (interrupted && s > 300 && s < 340) continue;  // a telemetry gap
        TrackSample t;
        t.simTimeSec = 1000 + s;
        const bool ground = s < 60 || s >= 900;
        double vs = 0;
        if (s >= 60 && s < 300) vs = 700;
        if (s >= 600 && s < 900) vs = -560;
        alt = ground ? field : alt + vs / 60;
        t.altFt = alt;
        t.vsFpm = vs;
        t.iasKt = s < 40 ? 10 : s < 60 ? 10 + (s - 40) * 2.75 : s < 900 ? 90 : std::max(0.0, 60 - (s - 900));
        t.gsKt = t.iasKt * 0.95;
        const double heading = std::fmod(260 + s * 0.375, 360);
        t.hdgMagDeg = heading;
        t.trackTrueDeg = heading;
        lat += t.gsKt / 3600 / 60 * std::cos(heading * M_PI / 180);
        lon += t.gsKt / 3600 / 60 * std::sin(heading * M_PI / 180) / std::cos(lat * M_PI / 180);
        t.lat = lat;
        t.lon = lon;
        t.onGround = ground;
        t.aglFt = alt - field;
        r.track.push_back(t);
    }
    const auto event = [&](FlightEventSnapshot::Kind kind, double s, double vs, std::optional<double> g) {
        for (const auto& t : r.track)
            if (t.simTimeSec == 1000 + s) {
                FlightEventSnapshot e{kind, t.simTimeSec, t, g, std::nullopt};
                e.sample.vsFpm = vs;
                if (kind == FlightEventSnapshot::Kind::touchdown) e.peakGLoad = 1.31;
                r.events.push_back(e);
            }
    };
    event(FlightEventSnapshot::Kind::takeoff, 60, 0, 1.0);
    if (!interrupted) {
        event(FlightEventSnapshot::Kind::touchdown, 900, -180, 1.25);
        event(FlightEventSnapshot::Kind::landingSettled, 903, 0, 1.0);
        event(FlightEventSnapshot::Kind::complete, 980, 0, 1.0);
        r.endedAt = r.startedAt + std::chrono::seconds(980);
        r.simEndSec = 1980;
    }
    r.interrupted = interrupted;
    auto& s = r.summary;
    s.simDurationSec = end;
    s.airborneSec = interrupted ? 580 : 840;
    s.maxAltFt = 0;
    for (const auto& t : r.track) s.maxAltFt = std::max(*s.maxAltFt, t.altFt);
    s.maxVsFpm = 700;
    s.minVsFpm = interrupted ? 0 : -560;
    s.maxIasKt = 90;
    if (!interrupted) {
        s.touchdownVsFpm = -180;
        s.touchdownIasKt = 60;
        s.touchdownGsKt = 57;
        s.peakLandingG = 1.31;
    }
    s.trackSampleCount = static_cast<std::int64_t>(r.track.size());
    s.hadTelemetryGap = interrupted;
    if (interrupted) r.simPauses = std::vector<double>{1200};
    return r;
}

std::unique_ptr<QWidget> details(bool interrupted, bool loaded, bool open) {
    const FlightRecord record = circuit(interrupted);
    auto pane = std::make_unique<FlightDetailsPane>(
        record.id, "HISTORY",
        [record, loaded](Uuid, std::function<void(std::optional<PilotReview::FlightDetails>)> done) {
            if (loaded) done(PilotReview::details(record, {record}));
        },
        [] {});
    pane->resize(620, 350);
    pane->show();
    QApplication::processEvents();
    if (open) {
        for (auto* b : pane->findChildren<QAbstractButton*>())
            if (b->text() == "Why this score?" || b->text() == "Based on") b->click();
        pane->setScrubT(1450.0);
    }
    return pane;
}

std::unique_ptr<QWidget> replay() {
    auto pane = details(false, true, false);
    auto* details = static_cast<FlightDetailsPane*>(pane.get());
    details->resize(620, 350);
    details->setReduceMotion(true);  // the picture shows where the replay is, not a glide towards it
    details->startReplay();
    if (details->replay()) details->replay()->seek(details->replay()->clock().range.lower + 48);
    return pane;
}

}  // namespace

const std::map<std::string, std::function<std::unique_ptr<QWidget>()>>& detailsGalleryStates() {
    static const std::map<std::string, std::function<std::unique_ptr<QWidget>()>> all{
        {"review-details-loading", [] { return details(false, false, false); }},
        {"review-details", [] { return details(false, true, false); }},
        {"review-details-open", [] { return details(false, true, true); }},
        {"review-details-incomplete", [] { return details(true, true, true); }},
        {"review-details-replay", replay},
    };
    return all;
}

}  // namespace jovra
