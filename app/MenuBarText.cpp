#include "app/MenuBarText.h"

#include "app/MainWindowText.h"

#include <cctype>
#include <string_view>

namespace jovra::MenuBarText {

Icon icon(const AppState& s) {
    if (!s.isRunning) return Icon::viewfinder;
    if (s.isPaused) return Icon::pauseCircle;
    return s.face == FaceState::tracking ? Icon::viewfinderCircleFill : Icon::viewfinderCircle;
}

std::string statusLine(const AppState& s) {
    if (!s.isRunning) return "Not tracking";
    // With the camera down there is no face to look for: the line says so, as the
    // window's camera notice does, and asks for no Center View.
    switch (s.camera.kind) {
    case CameraStatus::Kind::failed: return "Camera stopped";
    case CameraStatus::Kind::noCamera: return "No camera found";
    case CameraStatus::Kind::disconnected: return "Camera disconnected";
    default: break;
    }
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

Item startStop(const AppState& s) { return {s.isRunning ? "Stop Tracking" : "Start Tracking", true, {}}; }

std::string toolTip(const AppState& s) { return std::string(MainWindowText::windowTitle) + " \u2014 " + statusLine(s); }

std::string shortcut(HotKey key) {
    return std::string("Ctrl+Alt+") + char(std::toupper(static_cast<unsigned char>(hotKeyLetter(key))));
}

std::size_t mnemonicIndex(const Menu& menu) {
    const std::string_view title(menu.title);
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(title[i])) ==
            std::tolower(static_cast<unsigned char>(menu.mnemonic)))
            return i;
    }
    return std::string_view::npos;
}

Item centerView(const AppState& s) { return {"Center View", s.isRunning, shortcut(HotKey::center)}; }

Item pauseResume(const AppState& s) { return {s.isPaused ? "Resume" : "Pause", s.isCentered, shortcut(HotKey::pause)}; }

std::string accountTitle(bool hasAccountRecord) { return hasAccountRecord ? "Account\u2026" : "Sign In\u2026"; }

std::string aboutHeadline(std::string_view version) { return "JOVRA Desktop " + std::string(version); }

std::string aboutDetails(const std::optional<std::string>& projectPage) {
    std::string text =
        "Webcam head tracking for the X-Plane flight simulator.\n\n"
        "Copyright 2026 JOVRA. Proprietary software; all rights reserved.\n"
        "The terms of the parts it builds in and uses are in "
        "/usr/share/doc/jovra-desktop/copyright.";
    if (projectPage) text += "\n\n" + *projectPage;
    return text;
}

}  // namespace jovra::MenuBarText
