#pragma once

#include "tracking/AppState.h"
#include "flightbar/BlackBoxStatus.h"
#include "link/FlightFeed.h"
#include "ui/style/Palette.h"

#include <cstdint>
#include <optional>
#include <string>

namespace jovra {

// The status rule of the bar's top row: texts, tones and enabled states from the
// tracking state, the link and the freshness of the plug-in's status datagrams.
namespace FlightBarStatus {

enum class Tone { dim, go, warn, jovraLight };
Rgb colour(Tone tone);

struct Display {
    std::optional<std::string> chip;
    Tone chipTone = Tone::dim;
    Tone xplaneTone = Tone::dim;
    std::string primary;
    std::optional<Tone> primaryTone;  // absent: outlined button
    std::string pause;
    bool pauseEnabled = false;
    bool pauseFilled = false;
    bool primaryEnabled = true;
    bool operator==(const Display&) const = default;
};

struct BlackBoxChip {
    std::string text;
    Tone tone = Tone::dim;
    bool opensReview = false;
    bool operator==(const BlackBoxChip&) const = default;
};

inline constexpr double kStatusFreshSec = 1.5;

// The plug-in counts as alive while its last status is younger than 1.5 s at `now`.
bool xplaneFresh(const FlightFeed::Snapshot& flight, double now);
Display display(const AppState& app, bool fresh);
std::optional<BlackBoxChip> blackBoxChip(const BlackBoxStatus& blackBox, bool fresh);

std::string helpText(const AppState& app);
std::string xplaneHelpText(const AppState& app, bool fresh);
std::string blackBoxHelpText(const BlackBoxChip& chip);
std::string primaryHelpText(const AppState& app);
std::string pauseHelpText(const AppState& app);
std::string expandHelpText(bool expanded);
std::string expandSymbol(bool expanded);
inline constexpr const char* hideHelpText = "Hide the Flight Bar (tracking continues) \u2014 Ctrl+Alt+N";
inline constexpr const char* xplaneLabel = "X-PLANE";
inline constexpr const char* hiddenToastText = "Flight Bar hidden";
inline constexpr const char* hiddenToastKey = "Ctrl+Alt+N";
inline constexpr const char* pinHelpText = "Keep the panel open while you fly";

// Secondary labels and the captions of buttons and tabs.
inline constexpr Rgb barMutedText{0.576, 0.631, 0.71};
inline constexpr FontSpec barCapsFont{10.5, FontSpec::Weight::bold, FontSpec::Design::rounded};

}  // namespace FlightBarStatus
}  // namespace jovra
