#pragma once

#include "ui/style/Palette.h"

// The Pilot Review screens' own colours and fonts, beside the shared Palette.
// Qt-free: views turn these into their toolkit's types.
namespace jovra {

// A colour with its own opacity; the hairlines are translucent over whatever lies below.
struct Rgba {
    double red;
    double green;
    double blue;
    double opacity;
    bool operator==(const Rgba&) const = default;
};

constexpr Rgba opaque(Rgb c) { return {c.red, c.green, c.blue, 1}; }
constexpr Rgba withOpacity(Rgb c, double opacity) { return {c.red, c.green, c.blue, opacity}; }
constexpr Rgba withOpacity(Rgba c, double opacity) { return {c.red, c.green, c.blue, opacity}; }

// Review fonts are the monospaced design of the system font.
struct ReviewFontSpec {
    enum class Weight { regular, medium };
    double pointSize;
    Weight weight;
    bool operator==(const ReviewFontSpec&) const = default;
};

namespace ReviewPalette {
inline constexpr Rgba background{0.027, 0.035, 0.055, 1};
inline constexpr Rgba textPrimary{0.918, 0.941, 0.973, 1};
inline constexpr Rgba textSecondary{0.576, 0.631, 0.71, 1};
inline constexpr Rgba textTertiary{0.431, 0.506, 0.604, 1};
inline constexpr Rgba accent{0.239, 0.545, 1.0, 1};
inline constexpr Rgba accentSoft{0.498, 0.714, 1.0, 1};
inline constexpr Rgba warning{0.89, 0.698, 0.353, 1};
inline constexpr Rgba hairline{0.49, 0.627, 0.804, 0.14};
inline constexpr Rgba hairlineFaint{0.49, 0.627, 0.804, 0.09};
// Same components as textSecondary, kept apart: the pane's cards, chips and bars use it.
inline constexpr Rgba muted{0.576, 0.631, 0.71, 1};

inline constexpr ReviewFontSpec labelFont{11, ReviewFontSpec::Weight::medium};
inline constexpr ReviewFontSpec captionFont{10, ReviewFontSpec::Weight::regular};
inline constexpr ReviewFontSpec monoFont{11, ReviewFontSpec::Weight::regular};
}  // namespace ReviewPalette

// Source-over compositing of a translucent colour on an opaque one.
constexpr Rgb compositeOver(Rgba top, Rgb below) {
    const double a = top.opacity;
    return {top.red * a + below.red * (1 - a), top.green * a + below.green * (1 - a),
            top.blue * a + below.blue * (1 - a)};
}

}  // namespace jovra
