#pragma once

#include "link/DatagramLayout.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace jovra {

using QueryDatagram = std::array<std::uint8_t, wire::querySize>;

// Tells the plug-in where to send its reports; carries nothing else.
QueryDatagram helloDatagram();

// Asks for one airport's detail reply. The ident's UTF-8 bytes are cut after the
// seventh, so the 8-byte field always ends in a zero byte.
QueryDatagram airportQueryDatagram(std::string_view ident);

}  // namespace jovra
