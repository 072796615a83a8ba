#include "app/MainWindowText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace jovra::MainWindowText {
namespace {

const std::string dash = "\u2014";

bool faceShown(const AppState& s) { return s.isRunning && s.camera.kind == CameraStatus::Kind::live; }

}  // namespace

Row cameraRow(const AppState& s) {
    using K = CameraStatus::Kind;
    switch (s.camera.kind) {
    case K::live: {
        // The camera's name is not shown; only the rate, rounded half away from zero.
        if (s.framesPerSecond > 0 && std::isfinite(s.framesPerSecond)) {
            char buffer[32];
            auto end = std::to_chars(buffer, buffer + sizeof buffer,
                                     static_cast<long long>(std::round(std::min(s.framesPerSecond, 1e9))));
            return {"Live \u00B7 " + std::string(buffer, end.ptr) + " fps", Palette::go};
        }
        return {"Live", Palette::go};
    }
    case K::failed: return {"Stopped", Palette::warn};
    case K::off: return {"Off", Palette::dim};
    case K::starting: return {"Starting\u2026", Palette::dim};
    case K::denied: return {"No access", Palette::warn};
    case K::noCamera: return {"Not found", Palette::warn};
    case K::disconnected: return {"Disconnected", Palette::warn};
    }
    return {dash, Palette::dim};
}

Row faceRow(const AppState& s) {
    if (!faceShown(s)) return {dash, Palette::dim};
    switch (s.face) {
    case FaceState::searching: return {"Searching", Palette::dim};
    case FaceState::tracking: return {"Tracking", Palette::go};
    case FaceState::lost: return {"Lost \u2014 look at the screen", Palette::warn};
    }
    return {dash, Palette::dim};
}

Row xplaneRow(const AppState& s) {
    if (!s.isRunning) return {dash, Palette::dim};
    if (!s.isCentered) return {"Press Center View to connect", Palette::dim};
    switch (s.link) {
    case LinkState::idle:
    case LinkState::waiting: return {"Connecting\u2026", Palette::dim};
    case LinkState::connected: return {s.isPaused ? "Connected \u00B7 paused" : "Connected", Palette::go};
    case LinkState::notResponding: return {"No reply \u2014 is X-Plane running?", Palette::warn};
    case LinkState::updateRequired: return {"Update the JOVRA add-on", Palette::warn};
    }
    return {dash, Palette::dim};
}

Bar confidenceBar(const AppState& s) {
    const float value = s.face == FaceState::tracking ? s.confidence : 0.0f;
    // NaN fails every comparison, so it lands on the empty grey bar.
    const Rgb color = value >= 0.6f ? Palette::go : value >= 0.3f ? Palette::warn : Palette::dim;
    const float fraction = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return {fraction, color};
}

Row primaryButton(const AppState& s) {
    return s.isRunning ? Row{"Stop Tracking", Palette::warn} : Row{"Start Tracking", Palette::jovra};
}

Button centerButton(const AppState& s) { return {"Center View", s.isRunning}; }

Button pauseButton(const AppState& s) { return {s.isPaused ? "Resume" : "Pause", s.isCentered}; }

std::string sensitivityText(double sensitivity) {
    if (!std::isfinite(sensitivity) || std::fabs(sensitivity) >= 1e15) return dash;
    char buffer[48];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, sensitivity, std::chars_format::fixed, 2);
    return std::string(buffer, end.ptr) + "\u00D7";
}

int sensitivityToSlider(double sensitivity) {
    if (!std::isfinite(sensitivity)) return 10;  // 1.0, the default
    const double clamped = std::clamp(sensitivity, sensitivityMin, sensitivityMax);
    return static_cast<int>(std::round((clamped - sensitivityMin) / sensitivityStep));
}

double sliderToSensitivity(int position) {
    const int clamped = std::clamp(position, 0, sliderSteps);
    // Built from hundredths so 20 steps give exactly 1.5, not 1.4999999.
    return (50 + 5 * clamped) / 100.0;
}

}  // namespace jovra::MainWindowText
