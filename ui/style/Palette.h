#pragma once

// The shared dark colour scheme and fonts. Qt-free: views convert these values
// into their toolkit's colour and font types.
namespace jovra {

struct Rgb {
    double red;
    double green;
    double blue;
    bool operator==(const Rgb&) const = default;
};

struct FontSpec {
    enum class Weight { regular, semibold, bold };
    enum class Design { standard, rounded };
    double pointSize;
    Weight weight;
    Design design;
    bool operator==(const FontSpec&) const = default;
};

namespace Palette {
inline constexpr Rgb background{0.02, 0.027, 0.039};
inline constexpr Rgb surface{0.051, 0.067, 0.09};
inline constexpr Rgb hairline{0.11, 0.153, 0.2};
inline constexpr Rgb text{0.918, 0.949, 0.973};
inline constexpr Rgb dim{0.486, 0.545, 0.6};
inline constexpr Rgb jovra{0, 0.573, 0.988};
inline constexpr Rgb jovraLight{0.435, 0.816, 1};
inline constexpr Rgb go{0.204, 0.82, 0.478};
inline constexpr Rgb warn{1, 0.69, 0.125};
inline constexpr Rgb sky{0.11, 0.212, 0.282};
inline constexpr Rgb ground{0.18, 0.145, 0.11};

inline constexpr FontSpec titleFont{24, FontSpec::Weight::bold, FontSpec::Design::rounded};
inline constexpr FontSpec headlineFont{19, FontSpec::Weight::semibold, FontSpec::Design::rounded};
inline constexpr FontSpec bodyFont{16, FontSpec::Weight::regular, FontSpec::Design::standard};
inline constexpr FontSpec captionFont{13, FontSpec::Weight::regular, FontSpec::Design::standard};
inline constexpr FontSpec labelFont{11.5, FontSpec::Weight::semibold, FontSpec::Design::rounded};
}  // namespace Palette

}  // namespace jovra
