// The built plug-in as the simulator sees it: an x86_64 shared object that
// exports only the five entry points, leaves the XPLM functions to the
// simulator, and carries its own C++ runtime, needing no newer C library than
// common desktop systems have.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

// Symbol names from `nm -D` output, without version suffixes.
std::set<std::string> symbols(const std::string& nmOutput) {
    std::set<std::string> names;
    std::istringstream in(nmOutput);
    for (std::string line; std::getline(in, line);) {
        std::string name = line.substr(line.find_last_of(' ') + 1);
        names.insert(name);
    }
    return names;
}

TEST(PluginBinary, ExportsOnlyTheEntryPointsAndNeedsOnlyXplmAndLibc) {
    const std::string path = ORVANE_PLUGIN_PATH;
    std::ifstream elf(path, std::ios::binary);
    unsigned char header[20] = {};
    elf.read(reinterpret_cast<char*>(header), sizeof header);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "ELF");
    EXPECT_EQ(header[4], 2);                        // 64-bit
    EXPECT_EQ(header[16], 3);                       // shared object
    EXPECT_EQ(header[18] | (header[19] << 8), 62);  // x86-64

    EXPECT_EQ(symbols(run("nm -D --defined-only '" + path + "'")),
              (std::set<std::string>{"XPluginStart", "XPluginStop", "XPluginEnable", "XPluginDisable",
                                     "XPluginReceiveMessage"}));

    std::set<std::string> xplm;
    for (const std::string& s : symbols(run("nm -D --undefined-only '" + path + "'"))) {
        if (s.rfind("XPLM", 0) == 0) xplm.insert(s);
        // Loads with the C library of Ubuntu 22.04 (glibc 2.35) and newer.
        const auto at = s.find("@GLIBC_2.");
        if (at != std::string::npos) {
            EXPECT_LE(std::stoi(s.substr(at + 9)), 35) << s;
        }
        EXPECT_EQ(s.find("GLIBCXX"), std::string::npos) << s;
        EXPECT_EQ(s.find("CXXABI"), std::string::npos) << s;
        EXPECT_EQ(s.find("@GCC_"), std::string::npos) << s;
    }
    EXPECT_EQ(xplm, (std::set<std::string>{"XPLMDebugString", "XPLMEnableFeature", "XPLMFindDataRef", "XPLMFindSymbol",
                                           "XPLMGetDatab", "XPLMGetDatad", "XPLMGetDataf", "XPLMGetDatai",
                                           "XPLMGetSystemPath", "XPLMRegisterFlightLoopCallback", "XPLMSetDataf",
                                           "XPLMUnregisterFlightLoopCallback"}));

    const std::string dynamic = run("readelf -d '" + path + "'");
    EXPECT_EQ(dynamic.find("libstdc++"), std::string::npos);
    EXPECT_EQ(dynamic.find("libgcc_s"), std::string::npos);
    EXPECT_EQ(dynamic.find("libdns_sd"), std::string::npos);  // loaded only when present
}

}  // namespace
