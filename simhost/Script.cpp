/*
 * Interprets text lines as commands for a Host. Each line is stripped of its comment and split
 * into words, then acts on the host, changes the script's own settings or stops the run with an
 * error. Keyframes gather in a table, and every frame writes their interpolated values into the
 * host before advancing it. An atomic flag shared by all scripts in the process ends a run between
 * frames or lines.
 */
#include "Script.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

namespace simhost {
namespace {

// Static, so a signal handler can set it without a Script at hand. Once set it stays set.
std::atomic<bool> gInterrupted{false};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The text after the first n words of a line.
std::string rest(const std::string& line, std::size_t n) {
    // Works on the line itself and not on its split words, so spacing inside the text survives:
    // skipping two words of "metar KSEA A  B" leaves "A  B". Too few words give an empty string.
    std::size_t i = 0;
    for (std::size_t k = 0; k < n; ++k) {
        i = line.find_first_not_of(" \t", i);
        if (i == std::string::npos) return {};
        i = line.find_first_of(" \t", i);
        if (i == std::string::npos) return {};
    }
    i = line.find_first_not_of(" \t", i);
    return i == std::string::npos ? std::string() : line.substr(i);
}

// from_chars does not accept a leading plus, hence the skip. The whole word must be used up:
// "+2.5" gives 2.5, while "2.5x" fails.
bool parseNumber(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// Splits the time into whole seconds and nanoseconds, so 2.25 becomes 2 and 250000000. A signal
// ends the sleep early and the remainder is dropped, which lets an interrupt take effect at once.
void sleepFor(double seconds) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    nanosleep(&ts, nullptr);
}

}  // namespace

std::string formatNumber(double v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("?");
}

Script::Script(Host& host, std::ostream& out) : host_(host), out_(out) {}

void Script::interrupt() { gInterrupted.store(true); }

void Script::setTrace(bool on) {
    if (!on) {
        host_.onWrite(nullptr);
        return;
    }
    // The observer holds this script's address, so tracing must be turned off before the script
    // goes away if the host is to run on.
    host_.onWrite([this](const DataRef& r) {
        out_ << "t=" << formatNumber(host_.simTime()) << " set " << r.name << ' ' << formatNumber(r.number()) << '\n';
    });
}

bool Script::run(std::istream& in, std::string* error) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string why;
        if (!runLine(line, &why)) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        // An interrupted run still returns true; only a failing line makes it false.
        if (gInterrupted.load()) break;
    }
    return true;
}

bool Script::runLine(const std::string& rawLine, std::string* error) {
    // The cut comes before any parsing, so '#' also ends the text of commands such as text and
    // metar.
    std::string line = rawLine.substr(0, rawLine.find('#'));
    const std::vector<std::string> w = words(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    // Has to pass before number() is called, which indexes w without a check of its own. Extra
    // words are not rejected.
    auto need = [&](std::size_t n) {
        if (w.size() >= n + 1) return true;
        *error = cmd + " needs " + std::to_string(n) + " argument(s)";
        return false;
    };
    auto number = [&](std::size_t i, double& out) {
        if (parseNumber(w[i], out)) return true;
        *error = "not a number: " + w[i];
        return false;
    };
    double a = 0, b = 0;
    if (cmd == "ref") {
        if (!need(3) || !number(3, a)) return false;
        // Here bytes marks an unrecognised word, because byte references are defined with the text
        // command.
        const RefType type = w[2] == "int"      ? RefType::intType
                             : w[2] == "double" ? RefType::doubleType
                             : w[2] == "float"  ? RefType::floatType
                                                : RefType::bytes;
        if (type == RefType::bytes) {
            *error = "unknown type " + w[2];
            return false;
        }
        host_.define(w[1], type);
        host_.setNumber(w[1], a);
    } else if (cmd == "text") {
        if (!need(1)) return false;
        host_.define(w[1], RefType::bytes);
        host_.setBytes(w[1], rest(line, 2));
    } else if (cmd == "set") {
        if (!need(2) || !number(2, a)) return false;
        host_.setNumber(w[1], a);
    } else if (cmd == "missing" || cmd == "present") {
        if (!need(1)) return false;
        host_.makeMissing(w[1], cmd == "missing");
    } else if (cmd == "key") {
        if (!need(3) || !number(1, a) || !number(3, b)) return false;
        // Sorting keeps the list ready for the search in applyKeys. It is stable, so keys with
        // equal times stay in script order and form a jump: with 1 and then 9 at time 5, the value
        // is 9 from time 5 on.
        auto& list = keys_[w[2]];
        list.push_back({a, b});
        std::stable_sort(list.begin(), list.end(), [](const Key& x, const Key& y) { return x.time < y.time; });
    } else if (cmd == "root") {
        std::string path = rest(line, 1);
        if (!path.empty() && path.back() != '/') path += '/';
        host_.setSystemPath(path);
    } else if (cmd == "metar") {
        if (!need(2)) return false;
        host_.setMetar(w[1], rest(line, 2));
    } else if (cmd == "nometar") {
        host_.setMetarAvailable(false);
    } else if (cmd == "start") {
        if (host_.start() == 0) {
            *error = "the plug-in did not start";
            return false;
        }
    } else if (cmd == "stop") {
        host_.stop();
    } else if (cmd == "enable") {
        // A refused enable does not end the script; the host stays disabled and its frames call no
        // loops.
        host_.enable();
    } else if (cmd == "disable") {
        host_.disable();
    } else if (cmd == "message") {
        if (!need(2) || !number(1, a) || !number(2, b)) return false;
        host_.message(0, static_cast<int>(a), static_cast<std::intptr_t>(b));
    } else if (cmd == "frames") {
        if (!need(2) || !number(1, a) || !number(2, b)) return false;
        for (long i = 0; i < static_cast<long>(a) && !gInterrupted.load(); ++i) frame(static_cast<float>(b));
    } else if (cmd == "run") {
        if (!need(2) || !number(1, a) || !number(2, b)) return false;
        // Written as a negation so that NaN is refused along with zero and negative times; with a
        // zero frame time the clock would never reach the end.
        if (!(b > 0)) {
            *error = "run needs a positive frame time";
            return false;
        }
        // The loop compares the middle of the coming frame with this end, so rounding in the
        // summed time cannot add a frame. From time 0, "run 1 0.3" makes three frames: the fourth
        // would have its middle at 1.05.
        const double end = host_.simTime() + a;
        while (!gInterrupted.load() && (a <= 0 || host_.simTime() + b / 2 < end)) frame(static_cast<float>(b));
    } else if (cmd == "realtime" || cmd == "trace") {
        if (!need(1)) return false;
        const bool on = w[1] == "on";
        if (cmd == "realtime") {
            realtime_ = on;
        } else {
            setTrace(on);
        }
    } else if (cmd == "print") {
        for (std::size_t i = 1; i < w.size(); ++i) print(w[i]);
    } else {
        *error = "unknown command " + cmd;
        return false;
    }
    return true;
}

// Runs before every frame, so a keyed reference overrides an earlier set command or plug-in write.
void Script::applyKeys(double time) {
    for (const auto& [name, list] : keys_) {
        // Finds the first key later than the given time. A list is created only together with its
        // first key, so it is never empty.
        auto after = std::find_if(list.begin(), list.end(), [&](const Key& k) { return k.time > time; });
        double v;
        // Outside the keyed span the nearest value holds: the first before it, the last after it.
        if (after == list.begin()) {
            v = after->value;
        } else if (after == list.end()) {
            v = list.back().value;
        } else {
            const Key& k0 = *(after - 1);
            const double span = after->time - k0.time;
            // With keys of 10 at time 0 and 30 at time 4, time 1 gives 10 + 20 * 1/4 = 15.
            v = k0.value + (after->value - k0.value) * (span > 0 ? (time - k0.time) / span : 1.0);
        }
        DataRef* r = host_.ref(name);
        // Keep the reference's type; only define one when the script never did.
        if (!r) host_.define(name, RefType::floatType);
        host_.setNumber(name, v);
    }
}

void Script::frame(float dt) {
    // Uses the time the host will have after its own step, so the loops see values that match the
    // clock they read.
    applyKeys(host_.simTime() + dt);
    host_.frame(dt);
    if (realtime_) sleepFor(dt);
}

void Script::print(const std::string& name) {
    DataRef* r = host_.ref(name);
    out_ << name << ' ';
    if (!r) {
        out_ << "undefined";
    } else if (r->type == RefType::bytes) {
        // Going through c_str() stops at the first zero byte, so padding is not printed.
        out_ << r->bytes.c_str();
    } else {
        out_ << formatNumber(r->number());
    }
    out_ << '\n';
}

}  // namespace simhost
