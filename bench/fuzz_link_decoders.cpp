// Fuzz harness for the five decoders of plug-in datagrams.
//
// Built by CMake as a plain tool that runs the files named on its command line
// (or, without arguments, the golden datagrams) through every decoder. With clang,
// build and run it under libFuzzer:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -DJOVRA_LIBFUZZER -I.
//     bench/fuzz_link_decoders.cpp link/StatusMessage.cpp link/FlightState.cpp
//     link/AirportReport.cpp link/WeatherReport.cpp link/AircraftIdentity.cpp
//     link/DatagramReader.cpp -o build/fuzz_link_decoders
//   (one command)
//   build/fuzz_link_decoders -max_total_time=60 -max_len=1024 <corpus folder>
//
// A good seed corpus is the golden datagrams of tests/fixtures/link as raw bytes
// (one file each; the .hex files hold them as text).
#include "link/AircraftIdentity.h"
#include "link/AirportReport.h"
#include "link/FlightState.h"
#include "link/StatusMessage.h"
#include "link/WeatherReport.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // Every decoder sees every input, so a magic check never hides a reader.
    std::size_t ok = 0;
    ok += jovra::StatusMessage::decode(bytes).ok();
    ok += jovra::FlightState::decode(bytes).ok();
    ok += jovra::AirportReport::decode(bytes).ok();
    ok += jovra::WeatherReport::decode(bytes).ok();
    ok += jovra::AircraftIdentity::decode(bytes).ok();
    return ok > 1 ? -1 : 0;  // at most one decoder can accept a datagram
}

#ifndef JOVRA_LIBFUZZER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) inputs.emplace_back(argv[i]);
    if (inputs.empty())
        for (const auto& entry : std::filesystem::directory_iterator(JOVRA_FIXTURES_DIR "/link"))
            if (entry.path().extension() == ".hex") inputs.push_back(entry.path());
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("ran %zu inputs\n", inputs.size());
    return 0;
}
#endif
