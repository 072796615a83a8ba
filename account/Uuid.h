#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace jovra::account {

// A random (version 4) UUID.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    static Uuid random();
    // The 36-character hyphenated form in lower case.
    std::string string() const;

    bool operator==(const Uuid&) const = default;
};

}  // namespace jovra::account
