#pragma once

#include "tracking/AppState.h"
#include "ui/style/Palette.h"

#include <string>

// Every text, colour and enabled state of the main window, computed from the
// model's state so the widgets only draw.
namespace jovra::MainWindowText {

struct Row {
    std::string value;
    Rgb color;
    bool operator==(const Row&) const = default;
};

struct Bar {
    float fraction;  // 0...1 of the track
    Rgb color;
    bool operator==(const Bar&) const = default;
};

struct Button {
    std::string title;
    bool enabled;
    bool operator==(const Button&) const = default;
};

inline constexpr const char* windowTitle = "JOVRA Desktop";
inline constexpr const char* subtitle = "Webcam head tracking";
// Labels and setting titles are shown in upper case.
inline constexpr const char* cameraLabel = "Camera";
inline constexpr const char* faceLabel = "Face";
inline constexpr const char* xplaneLabel = "X-Plane";
inline constexpr const char* confidenceLabel = "Confidence";
inline constexpr const char* sensitivityLabel = "Sensitivity";
inline constexpr const char* leanTitle = "Lean & depth";
inline constexpr const char* leanDetail = "Move closer, back and side to side";
inline constexpr const char* keepOnTopTitle = "Keep on top";
inline constexpr const char* keepOnTopDetail = "Stay above X-Plane while you fly";
inline constexpr const char* hotKeyHelp1 = "Ctrl+Alt+C Center View   \u00B7   Ctrl+Alt+P Pause";
inline constexpr const char* hotKeyHelp2 = "Ctrl+Alt+N Show or hide the Flight Bar   \u00B7   Ctrl+Alt+E Expand it";
inline constexpr const char* privacyLine =
    "Only head movement leaves this app, to X-Plane on this computer. Camera images are "
    "processed in memory and never saved or sent.";

inline constexpr double sensitivityMin = 0.5;
inline constexpr double sensitivityMax = 2.0;
inline constexpr double sensitivityStep = 0.05;

Row cameraRow(const AppState& state);
Row faceRow(const AppState& state);
Row xplaneRow(const AppState& state);
Bar confidenceBar(const AppState& state);

// Start/Stop: the colour is the button's tint.
Row primaryButton(const AppState& state);
Button centerButton(const AppState& state);
Button pauseButton(const AppState& state);

// "1.00×": two decimals, locale-free.
std::string sensitivityText(double sensitivity);

// The slider works in whole steps of 0.05 between 0.5 and 2.0.
int sensitivityToSlider(double sensitivity);
double sliderToSensitivity(int position);
inline constexpr int sliderSteps = 30;

}  // namespace jovra::MainWindowText
