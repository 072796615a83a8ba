// Runs a simulator session from a script: one command per line, '#' starts a
// comment. Commands:
//   ref NAME int|float|double VALUE   define a numeric dataref
//   text NAME TEXT...                 define a byte dataref holding TEXT
//   set NAME VALUE                    change a numeric dataref
//   missing NAME / present NAME       hide a dataref from the plug-in, or show it again
//   key T NAME VALUE                  keyframe: NAME reaches VALUE at simulator time T,
//                                     moving linearly from the keyframe before
//   root PATH                         the simulator folder (XPLMGetSystemPath)
//   metar IDENT TEXT... / nometar     METAR answers; nometar hides the METAR function
//   start / stop / enable / disable   the plug-in's entry points (a failed start ends the run)
//   message ID PARAM                  send a message to the plug-in (102 0: aircraft loaded)
//   frames N DT                       run N frames of DT seconds
//   run SECONDS DT                    run frames of DT seconds for SECONDS (0: until interrupted)
//   realtime on|off                   pace frames by the wall clock
//   trace on|off                      print every value the plug-in writes
//   print NAME...                     print the current values
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "Host.h"

namespace simhost {

class Script {
public:
    Script(Host& host, std::ostream& out);
    // Runs every line; false with a message naming the line on the first error.
    bool run(std::istream& in, std::string* error);
    bool runLine(const std::string& line, std::string* error);
    void setRealtime(bool on) { realtime_ = on; }
    void setTrace(bool on);
    // Stops a run in progress at the next frame (from a signal handler).
    static void interrupt();

private:
    struct Key {
        double time;
        double value;
    };
    Host& host_;
    std::ostream& out_;
    bool realtime_ = false;
    std::map<std::string, std::vector<Key>> keys_;

    void frame(float dt);
    void applyKeys(double time);
    void print(const std::string& name);
};

// Number text that does not depend on the C locale.
std::string formatNumber(double v);

}  // namespace simhost
