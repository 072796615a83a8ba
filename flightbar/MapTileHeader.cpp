#include "flightbar/MapTileHeader.h"

#include <cstdint>

namespace jovra {
namespace {

std::uint32_t bigEndian(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::optional<MapTileHeader> png(std::string_view bytes) {
    // The signature, then the IHDR chunk first of all: length, type, width, height.
    constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 24 || bytes.substr(0, 8) != signature || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    const std::uint32_t width = bigEndian(bytes, 16, 4), height = bigEndian(bytes, 20, 4);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return std::nullopt;
    return MapTileHeader{MapTileHeader::Format::png, static_cast<int>(width), static_cast<int>(height)};
}

std::optional<MapTileHeader> jpeg(std::string_view bytes) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8)
        return std::nullopt;
    // Segments up to the first start-of-frame, which holds the size.
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) return std::nullopt;
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no payload
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image end or scan before any frame
        const std::uint32_t length = bigEndian(bytes, at + 2, 2);
        if (length < 2) return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Length, precision, height, width.
            if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
            const std::uint32_t height = bigEndian(bytes, at + 5, 2), width = bigEndian(bytes, at + 7, 2);
            if (width == 0 || height == 0) return std::nullopt;
            return MapTileHeader{MapTileHeader::Format::jpeg, static_cast<int>(width), static_cast<int>(height)};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<MapTileHeader> MapTileHeader::read(std::string_view bytes) {
    if (auto header = png(bytes)) return header;
    return jpeg(bytes);
}

std::optional<MapTileHeader> MapTileHeader::accepted(std::string_view bytes) {
    auto header = read(bytes);
    if (!header || header->width > kMaxSide || header->height > kMaxSide) return std::nullopt;
    return header;
}

}  // namespace jovra
