// Fuzz harness for the five decoders of plug-in datagrams.
//
// Built by CMake as a plain tool that runs the files named on its command line (raw
// datagram bytes, one a file) or, without arguments, the golden datagrams of
// tests/fixtures/link through every decoder. It prints how many decoders accept each
// input, and fails where more than one does. With clang, build and run it under
// libFuzzer:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -DJOVRA_LIBFUZZER -I.
//     bench/fuzz_link_decoders.cpp link/StatusMessage.cpp link/FlightState.cpp
//     link/AirportReport.cpp link/WeatherReport.cpp link/AircraftIdentity.cpp
//     link/DatagramReader.cpp sys/text/Utf8Sequence.cpp -o build/fuzz_link_decoders
//   (one command)
//   build/fuzz_link_decoders -max_total_time=60 -max_len=1024 <corpus folder>
//
// The decoders' sources are compiled here rather than the built jovra_core linked: the
// library is built without the fuzzer's coverage and the sanitizers, so linked it would
// leave libFuzzer blind inside the decoders and their memory unchecked.
//
// A good seed corpus is the golden datagrams as raw bytes (one file each; the .hex
// files hold them as text).
#include "link/AircraftIdentity.h"
#include "link/AirportReport.h"
#include "link/FlightState.h"
#include "link/StatusMessage.h"
#include "link/WeatherReport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

// Every decoder sees every input, so a magic check never hides a reader.
std::size_t acceptedBy(std::span<const std::uint8_t> bytes) {
    std::size_t ok = 0;
    ok += jovra::StatusMessage::decode(bytes).ok();
    ok += jovra::FlightState::decode(bytes).ok();
    ok += jovra::AirportReport::decode(bytes).ok();
    ok += jovra::WeatherReport::decode(bytes).ok();
    ok += jovra::AircraftIdentity::decode(bytes).ok();
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // At most one decoder can accept a datagram. A second is a finding: libFuzzer reports
    // a crash, where returning -1 would only keep the input out of the corpus.
    if (acceptedBy({data, size}) > 1) std::abort();
    return 0;
}

#ifndef JOVRA_LIBFUZZER
#include "tests/link/GoldenDatagram.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputs;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fuzz_link_decoders: cannot read %s\n", argv[i]);
            return 1;
        }
        inputs.emplace_back(argv[i], std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}});
    }
    if (argc == 1) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(JOVRA_FIXTURES_DIR "/link"))
            if (entry.path().extension() == ".hex") names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        for (const auto& name : names) inputs.emplace_back(name, goldenDatagram(name));
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "fuzz_link_decoders: no inputs\n");
        return 1;
    }
    bool overlap = false;
    for (const auto& [name, bytes] : inputs) {
        const std::size_t accepted = acceptedBy(bytes);
        std::printf("%s: accepted by %zu\n", name.c_str(), accepted);
        overlap |= accepted > 1;
    }
    std::printf("ran %zu inputs\n", inputs.size());
    return overlap ? 1 : 0;
}
#endif
