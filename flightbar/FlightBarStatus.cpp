#include "flightbar/FlightBarStatus.h"

namespace jovra::FlightBarStatus {
namespace {

Tone linkTone(LinkState link) {
    switch (link) {
    case LinkState::connected: return Tone::go;
    case LinkState::notResponding:
    case LinkState::updateRequired: return Tone::warn;
    case LinkState::idle:
    case LinkState::waiting: return Tone::dim;
    }
    return Tone::dim;
}

// The camera notice in the chip's few words, while the camera is down.
std::string cameraChip(const CameraStatus& camera) {
    switch (camera.kind) {
    case CameraStatus::Kind::noCamera: return "NO CAMERA";
    case CameraStatus::Kind::disconnected: return "CAMERA DISCONNECTED";
    default: return "CAMERA STOPPED";
    }
}

std::string twoDigits(std::int64_t n) {
    std::string digits = std::to_string(n);
    return digits.size() < 2 ? "0" + digits : digits;
}

}  // namespace

Rgb colour(Tone tone) {
    switch (tone) {
    case Tone::go: return Palette::go;
    case Tone::warn: return Palette::warn;
    case Tone::jovraLight: return Palette::jovraLight;
    case Tone::dim: return Palette::dim;
    }
    return Palette::dim;
}

bool xplaneFresh(const FlightFeed::Snapshot& flight, double now) {
    return flight.statusAt && now - *flight.statusAt < kStatusFreshSec;
}

Display display(const AppState& app, bool fresh) {
    const Tone freshTone = fresh ? Tone::go : Tone::dim;
    if (!app.isRunning) return {"OFF", Tone::dim, freshTone, "START", Tone::jovraLight, "PAUSE", false, false};
    if (app.camera.isDown()) {
        // No frame comes, so there is no face to look for or centre on: say why, and
        // keep only what still works (Pause or Resume once centred).
        const Tone link = app.isCentered ? linkTone(app.link) : freshTone;
        return {cameraChip(app.camera), Tone::warn,   link, "CENTER", std::nullopt, app.isPaused ? "RESUME" : "PAUSE",
                app.isCentered,         app.isPaused, false};
    }
    if (!app.isCentered) {
        return {app.face == FaceState::tracking ? "READY" : "SEARCHING",
                Tone::dim,
                freshTone,
                "CENTER",
                Tone::warn,
                "PAUSE",
                false,
                false};
    }
    if (app.isPaused) {
        return {"PAUSED", Tone::jovraLight, linkTone(app.link), "CENTER", std::nullopt, "RESUME", true, true};
    }
    if (app.link == LinkState::notResponding || app.link == LinkState::updateRequired) {
        return {std::nullopt, Tone::dim, Tone::warn, "CENTER", std::nullopt, "PAUSE", true, false};
    }
    const bool lost = app.face == FaceState::lost;
    return {lost ? "FACE LOST" : "TRACKING",
            lost ? Tone::warn : Tone::go,
            linkTone(app.link),
            "CENTER",
            std::nullopt,
            "PAUSE",
            true,
            false};
}

std::optional<BlackBoxChip> blackBoxChip(const BlackBoxStatus& blackBox, bool fresh) {
    if (!fresh) return std::nullopt;
    switch (blackBox.kind) {
    case BlackBoxStatus::Kind::finalising: {
        const std::int64_t s = blackBox.remainingSec < 0 ? 0 : blackBox.remainingSec;
        return BlackBoxChip{"FINALISING " + twoDigits(s / 60) + ":" + twoDigits(s % 60), Tone::jovraLight, false};
    }
    case BlackBoxStatus::Kind::recorded: return BlackBoxChip{"FLIGHT RECORDED", Tone::go, true};
    case BlackBoxStatus::Kind::idle: return std::nullopt;
    }
    return std::nullopt;
}

std::string helpText(const AppState& app) {
    if (!app.isRunning) return "Not tracking \u00B7 press Start";
    switch (app.camera.kind) {
    case CameraStatus::Kind::failed: return app.camera.text.empty() ? "The camera stopped." : app.camera.text;
    case CameraStatus::Kind::noCamera: return "No camera found.";
    case CameraStatus::Kind::disconnected: return "Camera disconnected. Tracking resumes when it returns.";
    default: break;
    }
    if (app.isPaused) return "Paused \u00B7 X-Plane holds the view \u00B7 Ctrl+Alt+P to resume";
    if (!app.isCentered) return "Sit as you fly, look at the screen, then press Center";
    switch (app.face) {
    case FaceState::searching: return "Looking for your face";
    case FaceState::tracking: return "Tracking";
    case FaceState::lost: return "Face lost \u2014 look at the screen. The view eases to neutral.";
    }
    return "Tracking";
}

std::string xplaneHelpText(const AppState& app, bool fresh) {
    if (!app.isCentered) {
        return fresh ? "X-Plane is sending flight data" : "Waiting for X-Plane and the JOVRA add-on";
    }
    switch (app.link) {
    case LinkState::idle:
    case LinkState::waiting: return "Connecting to X-Plane\u2026";
    case LinkState::connected: return "X-Plane connected";
    case LinkState::notResponding: return "No reply \u2014 is X-Plane running with the JOVRA add-on?";
    case LinkState::updateRequired: return "Update the JOVRA add-on \u2014 protocol mismatch";
    }
    return "Connecting to X-Plane\u2026";
}

std::string blackBoxHelpText(const BlackBoxChip& chip) {
    return chip.opensReview ? "Black box: flight recorded. Open Pilot Review."
                            : "Black box: remain stopped while JOVRA completes your flight record.";
}

std::string primaryHelpText(const AppState& app) {
    return app.isRunning ? "Center View \u2014 Ctrl+Alt+C" : "Start tracking";
}

std::string pauseHelpText(const AppState& app) {
    return app.isPaused ? "Resume \u2014 Ctrl+Alt+P" : "Pause \u2014 Ctrl+Alt+P";
}

std::string expandHelpText(bool expanded) {
    return expanded ? "Collapse \u2014 Ctrl+Alt+E" : "Expand \u2014 Ctrl+Alt+E";
}

std::string expandSymbol(bool expanded) { return expanded ? "chevron.up" : "chevron.down"; }

}  // namespace jovra::FlightBarStatus
