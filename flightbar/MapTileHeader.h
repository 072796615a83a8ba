#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace jovra {

// What a tile's bytes say it is, read before anything is decoded or kept: a tile
// server's answer may be any size, or no image at all (an HTML page with a 200), or an
// image that costs seconds to decode.
struct MapTileHeader {
    enum class Format { png, jpeg };

    // Tiles are 256 or 512 pixels square; anything larger is refused before it is
    // decoded (a small file can hold a huge image).
    static constexpr int kMaxSide = 512;
    // A progressive encoder writes about ten scans (a few tens at most); each further
    // scan is decoded over the whole image again, so thousands cost seconds.
    static constexpr int kMaxScans = 100;

    Format format = Format::png;
    int width = 0;
    int height = 0;
    // JPEG: the start-of-scan markers in the whole file.
    int scans = 0;
    // PNG: the bytes its rows fill once inflated (filter bytes included); 0 when the
    // header names no valid pixel format.
    std::size_t imageBytes = 0;

    // None for anything but a PNG or a JPEG with a readable size.
    static std::optional<MapTileHeader> read(std::string_view bytes);
    // A tile the maps take: read(), at most kMaxSide pixels on each side, and no more to
    // decode than such a tile can need (scans, or a file far larger than its pixels).
    static std::optional<MapTileHeader> accepted(std::string_view bytes);
};

}  // namespace jovra
