#include "app/MenuBarText.h"

namespace jovra::MenuBarText {

Icon icon(const AppState& s) {
    if (!s.isRunning) return Icon::viewfinder;
    if (s.isPaused) return Icon::pauseCircle;
    return s.face == FaceState::tracking ? Icon::viewfinderCircleFill : Icon::viewfinderCircle;
}

std::string statusLine(const AppState& s) {
    if (!s.isRunning) return "Not tracking";
    if (s.isPaused) return "Paused";
    std::string line;
    switch (s.face) {
    case FaceState::searching: line = "Looking for your face"; break;
    case FaceState::tracking: line = "Tracking"; break;
    case FaceState::lost: line = "Face lost"; break;
    }
    if (!s.isCentered) return line + " \u00B7 press Center View";
    switch (s.link) {
    case LinkState::idle:
    case LinkState::waiting: return line + " \u00B7 connecting to X-Plane";
    case LinkState::connected: return line + " \u00B7 X-Plane connected";
    case LinkState::notResponding: return line + " \u00B7 X-Plane not responding";
    case LinkState::updateRequired: return line + " \u00B7 update the JOVRA add-on";
    }
    return line;
}

Item startStop(const AppState& s) { return {s.isRunning ? "Stop Tracking" : "Start Tracking", true}; }

Item centerView(const AppState& s) { return {"Center View  (Ctrl+Alt+C)", s.isRunning}; }

Item pauseResume(const AppState& s) {
    return {s.isPaused ? "Resume  (Ctrl+Alt+P)" : "Pause  (Ctrl+Alt+P)", s.isCentered};
}

std::string accountTitle(bool hasAccountRecord) { return hasAccountRecord ? "Account\u2026" : "Sign In\u2026"; }

}  // namespace jovra::MenuBarText
