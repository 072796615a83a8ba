#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jovra {

// A 128-bit identifier. Its text is the canonical 8-4-4-4-12 form in upper-case
// hexadecimal; either case is read back. Ordering compares the bytes, which is the
// same order as comparing the upper-case texts.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    static std::optional<Uuid> parse(std::string_view text);
    // A new random (version 4) identifier.
    static Uuid random();

    std::string text() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend std::strong_ordering operator<=>(const Uuid&, const Uuid&) = default;
};

}  // namespace jovra

template <>
struct std::hash<jovra::Uuid> {
    std::size_t operator()(const jovra::Uuid& id) const noexcept;
};
