#include "flightbar/MapTileHeader.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace jovra {
namespace {

std::uint32_t bigEndian(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Saturates, so that a header of any size gives a number to compare.
std::size_t times(std::size_t a, std::size_t b) {
    std::size_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::size_t>::max() : product;
}

// The inflated size of a PNG's rows: each row one filter byte and its packed pixels, each
// of the seven interlace passes its own rows. 0 for a depth the colour type does not allow.
std::size_t pngImageBytes(std::uint32_t width, std::uint32_t height, int depth, int colourType, bool interlaced) {
    int channels = 0;
    bool depthAllowed = false;
    switch (colourType) {
    case 0: channels = 1, depthAllowed = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 2: channels = 3, depthAllowed = depth == 8 || depth == 16; break;
    case 3: channels = 1, depthAllowed = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 4: channels = 2, depthAllowed = depth == 8 || depth == 16; break;
    case 6: channels = 4, depthAllowed = depth == 8 || depth == 16; break;
    default: break;
    }
    if (!depthAllowed) return 0;
    const std::size_t bitsPerPixel = static_cast<std::size_t>(channels * depth);
    const auto rows = [&](std::size_t columns, std::size_t count) {
        if (columns == 0 || count == 0) return std::size_t{0};
        return times(count, 1 + (columns * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) return rows(width, height);
    constexpr int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::size_t total = 0;
    for (const auto& [x0, y0, dx, dy] : passes) {
        const std::size_t columns = width > std::uint32_t(x0) ? (width - x0 + dx - 1) / dx : 0;
        const std::size_t count = height > std::uint32_t(y0) ? (height - y0 + dy - 1) / dy : 0;
        const std::size_t bytes = rows(columns, count);
        total = bytes > std::numeric_limits<std::size_t>::max() - total ? std::numeric_limits<std::size_t>::max()
                                                                        : total + bytes;
    }
    return total;
}

std::optional<MapTileHeader> png(std::string_view bytes) {
    // The signature, then the IHDR chunk first of all: length, type, width, height.
    constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 24 || bytes.substr(0, 8) != signature || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    const std::uint32_t width = bigEndian(bytes, 16, 4), height = bigEndian(bytes, 20, 4);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return std::nullopt;
    MapTileHeader header{MapTileHeader::Format::png, static_cast<int>(width), static_cast<int>(height)};
    // Bit depth, colour type, compression, filter, interlace.
    if (bytes.size() >= 29)
        header.imageBytes = pngImageBytes(width, height, static_cast<unsigned char>(bytes[24]),
                                          static_cast<unsigned char>(bytes[25]), bytes[28] == 1);
    return header;
}

// The entropy-coded data after a scan's header runs to the next marker that is neither
// a stuffed 0xFF (FF 00), a restart marker (FF D0…D7) nor fill (FF FF).
std::size_t afterEntropyData(std::string_view bytes, std::size_t at) {
    while (at < bytes.size()) {
        const void* ff = std::memchr(bytes.data() + at, 0xFF, bytes.size() - at);
        if (!ff) return bytes.size();
        at = static_cast<std::size_t>(static_cast<const char*>(ff) - bytes.data());
        if (at + 1 >= bytes.size()) return bytes.size();
        const auto next = static_cast<unsigned char>(bytes[at + 1]);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            at += 2;
        } else if (next == 0xFF) {
            ++at;
        } else {
            return at;
        }
    }
    return at;
}

std::optional<MapTileHeader> jpeg(std::string_view bytes) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8)
        return std::nullopt;
    // Segments to the image's end: the first start-of-frame holds the size, and every
    // start-of-scan is counted. A file cut short keeps what was counted.
    std::optional<MapTileHeader> header;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) return header;
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no payload
            at += 2;
            continue;
        }
        if (marker == 0xD9) break;                           // image end
        if (marker == 0xDA && !header) return std::nullopt;  // scan before any frame
        const std::uint32_t length = bigEndian(bytes, at + 2, 2);
        if (length < 2) return header;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && !header) {
            // Length, precision, height, width.
            if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
            const std::uint32_t height = bigEndian(bytes, at + 5, 2), width = bigEndian(bytes, at + 7, 2);
            if (width == 0 || height == 0) return std::nullopt;
            header = MapTileHeader{MapTileHeader::Format::jpeg, static_cast<int>(width), static_cast<int>(height)};
        }
        at += 2 + length;
        if (marker == 0xDA) {
            ++header->scans;
            at = afterEntropyData(bytes, at);
        }
    }
    return header;
}

}  // namespace

std::optional<MapTileHeader> MapTileHeader::read(std::string_view bytes) {
    if (auto header = png(bytes)) return header;
    return jpeg(bytes);
}

std::optional<MapTileHeader> MapTileHeader::accepted(std::string_view bytes) {
    auto header = read(bytes);
    if (!header || header->width > kMaxSide || header->height > kMaxSide) return std::nullopt;
    if (header->format == Format::jpeg && header->scans > kMaxScans) return std::nullopt;
    if (header->format == Format::png) {
        // Deflate never grows data by more than a few bytes per 64 KB block, so an honest
        // file is hardly larger than its rows; the rest is room for palette, profile and
        // text chunks. A file far larger holds data that only inflates to be thrown away.
        if (header->imageBytes == 0) return std::nullopt;
        if (bytes.size() > header->imageBytes + header->imageBytes / 8 + (64u << 10)) return std::nullopt;
    }
    return header;
}

}  // namespace jovra
