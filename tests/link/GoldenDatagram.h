#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Reads one golden datagram file of tests/fixtures/link (format in its README).
inline std::vector<std::uint8_t> goldenDatagram(const std::string& name) {
    std::ifstream in(std::string(JOVRA_FIXTURES_DIR) + "/link/" + name);
    if (!in) throw std::runtime_error("missing fixture " + name);
    std::vector<std::uint8_t> bytes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream hex(line);
        std::string pair;
        while (hex >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return bytes;
}
