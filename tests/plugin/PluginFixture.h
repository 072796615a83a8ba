// A simhost Host with the built plug-in loaded, listening on a port of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppPeer.h"
#include "Host.h"

class PluginFixture : public ::testing::Test {
protected:
    simhost::Host host;
    std::string root;  // the simulator folder handed to the plug-in
    int port = -1;

    void SetUp() override;
    void TearDown() override;
    // Starts and enables the plug-in; on success port is the one it listens on.
    int start();
    void frames(int n, float dt = 1.0f / 60.0f);
    // Runs short frames until the plug-in has logged what became of its apt.dat.
    bool awaitAptDat();
    float head(const char* axis);  // "x", "y", "z", "psi", "the", "phi"
    float eye(const char* axis);   // "X", "Y", "Z"
    std::unique_ptr<AppPeer> peer() { return std::make_unique<AppPeer>(port); }
    // Writes root/Global Scenery/Global Airports/Earth nav data/apt.dat.
    void writeAptDat(const std::string& text);
};

// The plug-in started and enabled, with a test peer (not yet its peer) ready.
class StartedPlugin : public PluginFixture {
protected:
    std::unique_ptr<AppPeer> app;

    void SetUp() override;
};
