// The plug-in hosted in this process with the scripted circuit at Seattle-Tacoma
// loaded, and the checks every end-to-end flight ends with.
#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "PluginFixture.h"
#include "Script.h"
#include "flight/FlightRecord.h"
#include "flight/FlightStore.h"

namespace jovra {

class CircuitFixture : public PluginFixture {
protected:
    static constexpr double kTouchdown = 350.1;  // the circuit's first ground contact

    std::unique_ptr<simhost::Script> script;
    std::ostringstream scriptOut;

    void SetUp() override;

    // Runs the flight file's set-up lines (the plug-in starts on its "start" line);
    // returns the seconds its "run" line asks for.
    double prepare(const std::string& file);
    double simTime();
    // Runs one script line, failing the test on an error.
    void runLine(const std::string& line);

    static std::string circuit();
    static bool hasEvent(const FlightRecord& r, FlightEventSnapshot::Kind kind);
    // The store holds exactly the circuit, complete and scored, plus `others`
    // flights stored before it; no checkpoint is left.
    static void expectCircuitStored(const FlightStore& store, std::size_t others = 0);
};

}  // namespace jovra
