// simhost's scripts: keyframed flights, entry points, printed values and errors.
#include <fstream>
#include <sstream>

#include "PluginFixture.h"
#include "Script.h"

namespace {

using Scripted = PluginFixture;

TEST_F(Scripted, KeyframesMoveDatarefsWithSimulatorTime) {
    std::ostringstream out;
    simhost::Script script(host, out);
    std::istringstream in(
        "ref my/alt double 0   # comment\n"
        "key 0 my/alt 0\n"
        "key 10 my/alt 1000\n"
        "key 20 my/alt 500\n"
        "run 5 0.5\n"
        "print my/alt\n"
        "frames 20 0.5\n"
        "print my/alt\n"
        "run 10 1\n"
        "print my/alt\n"
        "text my/tail N12345\n"
        "print my/tail no/such\n");
    std::string error;
    ASSERT_TRUE(script.run(in, &error)) << error;
    EXPECT_EQ(out.str(), "my/alt 500\nmy/alt 750\nmy/alt 500\nmy/tail N12345\nno/such undefined\n");
    EXPECT_DOUBLE_EQ(host.simTime(), 25.0);
}

TEST_F(Scripted, DrivesThePluginAndTracesWhatItWrites) {
    std::ostringstream out;
    simhost::Script script(host, out);
    std::istringstream in("start\nenable\nframes 2 0.02\nmessage 102 0\ntrace on\ndisable\ntrace off\nstop\n");
    std::string error;
    ASSERT_TRUE(script.run(in, &error)) << error;
    EXPECT_TRUE(host.logged("aircraft loaded"));
    EXPECT_TRUE(host.logged("KVXT: stopped"));
    EXPECT_EQ(out.str(), "");  // no pose ever arrived, so nothing was written

    std::istringstream missing("missing sim/aircraft/view/acf_peZ\nstart\n");
    simhost::Host other;
    other.addStandardDatarefs();
    ASSERT_TRUE(other.load(ORVANE_PLUGIN_PATH, &error)) << error;
    simhost::Script failing(other, out);
    EXPECT_FALSE(failing.run(missing, &error));
    EXPECT_EQ(error, "line 2: the plug-in did not start");
}

TEST_F(Scripted, ReportsTheLineOfABadCommand) {
    std::ostringstream out;
    simhost::Script script(host, out);
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c :
         {Case{"frames 2 0.1\nfly away\n", "line 2: unknown command fly"},
          Case{"set a/b x\n", "line 1: not a number: x"}, Case{"key 1 a/b\n", "line 1: key needs 3 argument(s)"},
          Case{"ref a/b text 1\n", "line 1: unknown type text"},
          Case{"run 1 0\n", "line 1: run needs a positive frame time"}}) {
        std::istringstream in(c.text);
        std::string error;
        EXPECT_FALSE(script.run(in, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(Scripted, TheDemoFlightRuns) {
    std::ifstream in(std::string(JOVRA_SOURCE_DIR) + "/simhost/flights/demo-flight.txt");
    ASSERT_TRUE(in.good());
    std::ostringstream out;
    simhost::Script script(host, out);
    std::string error;
    ASSERT_TRUE(script.run(in, &error)) << error;
    EXPECT_FALSE(host.started());
    EXPECT_NEAR(host.simTime(), 900.0, 0.1);
    EXPECT_NEAR(host.number("sim/flightmodel/misc/h_ind"), 433.0, 1e-3);
    EXPECT_EQ(host.number("sim/flightmodel/failures/onground_any"), 1.0);
}

}  // namespace
