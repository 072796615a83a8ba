#pragma once

#include <optional>
#include <string_view>

namespace jovra {

// What a tile's first bytes say it is, read before anything is decoded or kept: a
// tile server's answer may be any size, or no image at all (an HTML page with a 200).
struct MapTileHeader {
    enum class Format { png, jpeg };

    // Tiles are 256 or 512 pixels square; anything larger is refused before it is
    // decoded (a small file can hold a huge image).
    static constexpr int kMaxSide = 512;

    Format format = Format::png;
    int width = 0;
    int height = 0;

    // None for anything but a PNG or a JPEG with a readable size.
    static std::optional<MapTileHeader> read(std::string_view bytes);
    // A tile the maps take: read() and at most kMaxSide pixels on each side.
    static std::optional<MapTileHeader> accepted(std::string_view bytes);
};

}  // namespace jovra
