#include "account/Uuid.h"

#include <random>

namespace jovra::account {

Uuid Uuid::random() {
    std::random_device device;
    Uuid id;
    for (std::size_t i = 0; i < id.bytes.size(); i += 4) {
        const auto word = device();
        for (std::size_t k = 0; k < 4; ++k) {
            id.bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
    }
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0f) | 0x40);  // version 4
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return id;
}

std::string Uuid::string() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out.push_back('-');
        }
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0f]);
    }
    return out;
}

}  // namespace jovra::account
