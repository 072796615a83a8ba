#include "PluginFixture.h"

#include "tests/support/Eventually.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

void PluginFixture::SetUp() {
    setenv("ORVANEBRIDGE_PORT", "0", 1);
    setenv("AVAHI_COMPAT_NOWARN", "1", 1);
    char dir[] = "/tmp/orvane-test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root = std::string(dir) + "/";
    host.setSystemPath(root);
    host.addStandardDatarefs();
    std::string error;
    ASSERT_TRUE(host.load(ORVANE_PLUGIN_PATH, &error)) << error;
}

void PluginFixture::TearDown() {
    if (host.started()) host.stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

int PluginFixture::start() {
    int ok = host.start();
    if (ok) host.enable();  // as the simulator does after a successful start
    const std::string marker = "listening on UDP ";
    for (const std::string& line : host.logLines()) {
        auto at = line.find(marker);
        if (at != std::string::npos) port = std::stoi(line.substr(at + marker.size()));
    }
    return ok;
}

void PluginFixture::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) host.frame(dt);
}

bool PluginFixture::awaitAptDat() {
    return jovra::test::eventually([&] { return host.logged("apt.dat"); },
                                   [&] {
                                       host.frame(0.0001f);
                                       std::this_thread::sleep_for(std::chrono::microseconds(50));
                                   });
}

float PluginFixture::head(const char* axis) {
    return static_cast<float>(host.number(std::string("sim/graphics/view/pilots_head_") + axis));
}

float PluginFixture::eye(const char* axis) {
    return static_cast<float>(host.number(std::string("sim/aircraft/view/acf_pe") + axis));
}

void PluginFixture::writeAptDat(const std::string& text) {
    const std::filesystem::path dir = std::filesystem::path(root) / "Global Scenery/Global Airports/Earth nav data";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "apt.dat", std::ios::binary) << text;
}

void StartedPlugin::SetUp() {
    PluginFixture::SetUp();
    ASSERT_EQ(start(), 1);
    app = peer();
}
