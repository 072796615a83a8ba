#pragma once

#include <array>
#include <optional>

namespace jovra {

// The four global shortcuts, control+alt with C, P, N and E.
enum class HotKey { center = 0, pause = 1, flightBar = 2, expand = 3 };

inline constexpr std::array<HotKey, 4> allHotKeys{HotKey::center, HotKey::pause, HotKey::flightBar, HotKey::expand};

// Registration ids are the raw value + 1; any other id is ignored.
inline constexpr int hotKeyId(HotKey key) { return static_cast<int>(key) + 1; }
inline constexpr std::optional<HotKey> hotKeyFromId(int id) {
    if (id < 1 || id > 4) return std::nullopt;
    return static_cast<HotKey>(id - 1);
}

// The letter of each shortcut (lower case, as an X keysym name would spell it).
inline constexpr char hotKeyLetter(HotKey key) {
    constexpr char letters[] = {'c', 'p', 'n', 'e'};
    return letters[static_cast<int>(key)];
}

}  // namespace jovra
