/*
 * Plays the simulator for one plug-in: it keeps a table of named values, loads the plug-in's
 * library, calls its entry points and drives its flight loops. The order is load, start, enable,
 * then frames, and the destructor winds down whatever is still active. Values, log lines and
 * registered loops collect in the object for the caller to inspect. The METAR callback, a plain C
 * function, finds the object through a process-wide pointer.
 */
#include "Host.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace simhost {
namespace {

// The most recently constructed host takes this over; it is null once that host is destroyed.
Host* gCurrent = nullptr;

}  // namespace

// Reads the field that belongs to the type. An int reference set to 2.7 gives 2, and a byte
// reference gives 0.
double DataRef::number() const {
    switch (type) {
    case RefType::intType: return i;
    case RefType::floatType: return f;
    case RefType::doubleType: return d;
    case RefType::bytes: return 0;
    }
    return 0;
}

Host::Host() : owner_(std::this_thread::get_id()) { gCurrent = this; }

// The plug-in's stop code must run while its library is still mapped, so dlclose follows it. The
// pointer is cleared last, so callbacks made during shutdown still find this host, and only if no
// newer host has replaced it.
Host::~Host() {
    if (started_) stop();
    if (handle_) dlclose(handle_);
    if (gCurrent == this) gCurrent = nullptr;
}

Host* Host::current() { return gCurrent; }

void Host::addStandardDatarefs() {
    const struct {
        const char* name;
        RefType type;
        double value;
    } numbers[] = {
        {"sim/graphics/view/pilots_head_x", RefType::floatType, 0},
        {"sim/graphics/view/pilots_head_y", RefType::floatType, 0},
        {"sim/graphics/view/pilots_head_z", RefType::floatType, 0},
        {"sim/graphics/view/pilots_head_psi", RefType::floatType, 0},
        {"sim/graphics/view/pilots_head_the", RefType::floatType, 0},
        {"sim/graphics/view/pilots_head_phi", RefType::floatType, 0},
        {"sim/graphics/view/view_type", RefType::intType, 1026},
        {"sim/flightmodel/position/theta", RefType::floatType, 2.5},
        {"sim/flightmodel/position/phi", RefType::floatType, 0},
        {"sim/flightmodel/position/indicated_airspeed", RefType::floatType, 0},
        {"sim/flightmodel/misc/h_ind", RefType::floatType, 433},
        {"sim/flightmodel/position/vh_ind_fpm", RefType::floatType, 0},
        {"sim/flightmodel/position/mag_psi", RefType::floatType, 164},
        {"sim/flightmodel/position/true_airspeed", RefType::floatType, 0},
        {"sim/flightmodel/position/groundspeed", RefType::floatType, 0},
        {"sim/flightmodel/position/latitude", RefType::doubleType, 47.4638},
        {"sim/flightmodel/position/longitude", RefType::doubleType, -122.3079},
        {"sim/flightmodel/position/hpath", RefType::floatType, 180},
        {"sim/weather/aircraft/wind_now_direction_degt", RefType::floatType, 200},
        {"sim/weather/aircraft/wind_now_speed_msc", RefType::floatType, 5},
        {"sim/weather/aircraft/qnh_pas", RefType::floatType, 101325},
        {"sim/weather/aircraft/visibility_reported_sm", RefType::floatType, 10},
        {"sim/weather/aircraft/temperature_ambient_deg_c", RefType::floatType, 15},
        {"sim/flightmodel/failures/onground_any", RefType::intType, 1},
        {"sim/flightmodel/position/y_agl", RefType::floatType, 1},
        {"sim/flightmodel/forces/g_nrml", RefType::floatType, 1},
        {"sim/time/total_flight_time_sec", RefType::floatType, 0},
        {"sim/time/paused", RefType::intType, 0},
        {"sim/time/is_in_replay", RefType::intType, 0},
        {"sim/aircraft/view/acf_peX", RefType::floatType, -0.25},
        {"sim/aircraft/view/acf_peY", RefType::floatType, 0.95},
        {"sim/aircraft/view/acf_peZ", RefType::floatType, -1.2},
    };
    // Defining first fixes the type; setNumber alone would create a float for an unknown name.
    for (const auto& n : numbers) {
        define(n.name, n.type);
        setNumber(n.name, n.value);
    }
    // The zero padding makes both byte values 40 long: 6 + 34 here and 4 + 36 below.
    define("sim/aircraft/view/acf_tailnum", RefType::bytes).bytes = std::string("N172SP").append(34, '\0');
    define("sim/aircraft/view/acf_ICAO", RefType::bytes).bytes = std::string("C172").append(36, '\0');
}

// A name that already exists keeps its object, value, missing flag and write count, and only the
// type changes. Pointers handed out earlier therefore stay valid, since each DataRef lives on the
// heap until the host is destroyed.
DataRef& Host::define(const std::string& name, RefType type) {
    auto& slot = refs_[name];
    if (!slot) slot = std::make_unique<DataRef>();
    slot->name = name;
    slot->type = type;
    return *slot;
}

DataRef* Host::ref(const std::string& name) {
    auto it = refs_.find(name);
    return it == refs_.end() ? nullptr : it->second.get();
}

// Fills all three numeric fields, so the value is there whichever type the reference has. It
// bypasses noteWrite, so changes from the host's side are neither counted nor observed as writes.
void Host::setNumber(const std::string& name, double value) {
    DataRef* r = ref(name);
    if (!r) r = &define(name, RefType::floatType);
    r->i = static_cast<int>(value);
    r->f = static_cast<float>(value);
    r->d = value;
}

void Host::setBytes(const std::string& name, const std::string& value) {
    DataRef* r = ref(name);
    if (!r) r = &define(name, RefType::bytes);
    r->bytes = value;
}

double Host::number(const std::string& name) {
    DataRef* r = ref(name);
    return r ? r->number() : 0.0;
}

// The value stays stored while hidden, so showing the reference again brings it back. An unknown
// name is created as a float first.
void Host::makeMissing(const std::string& name, bool missing) {
    DataRef* r = ref(name);
    if (!r) r = &define(name, RefType::floatType);
    r->missing = missing;
}

bool Host::load(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char dirTemplate[] = "/tmp/simhost.XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        *error = "cannot make a temporary folder";
        return false;
    }
    copyDir_ = dirTemplate;
    const fs::path copy = fs::path(copyDir_) / "lin.xpl";
    std::error_code ec;
    fs::copy_file(path, copy, ec);
    // dlopen returns the existing library, globals included, when the same file is already loaded;
    // the fresh copy avoids that. RTLD_NOW makes an unresolved function fail here and not at its
    // first call.
    if (!ec) handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Picked before the folder is removed, because remove_all overwrites ec.
    const char* why = handle_ ? nullptr : (ec ? "cannot copy the plug-in" : dlerror());
    fs::remove_all(copyDir_, ec);  // the mapping outlives the file
    if (!handle_) {
        *error = why ? why : "cannot load the plug-in";
        return false;
    }
    start_ = reinterpret_cast<int (*)(char*, char*, char*)>(dlsym(handle_, "XPluginStart"));
    stop_ = reinterpret_cast<void (*)()>(dlsym(handle_, "XPluginStop"));
    enable_ = reinterpret_cast<int (*)()>(dlsym(handle_, "XPluginEnable"));
    disable_ = reinterpret_cast<void (*)()>(dlsym(handle_, "XPluginDisable"));
    receive_ = reinterpret_cast<void (*)(int, int, void*)>(dlsym(handle_, "XPluginReceiveMessage"));
    // The wrappers below call these pointers without testing them, so load must have succeeded
    // before any of them is used. On this failure handle_ stays set and the destructor closes it.
    if (!start_ || !stop_ || !enable_ || !disable_ || !receive_) {
        *error = "the plug-in lacks an entry point";
        return false;
    }
    return true;
}

// The three texts are kept even when the plug-in refuses to start. Only a nonzero result sets
// started_, which decides whether the destructor calls stop().
int Host::start() {
    char name[256] = {}, sig[256] = {}, desc[256] = {};
    int ok = start_(name, sig, desc);
    name_ = name;
    signature_ = sig;
    description_ = desc;
    started_ = ok != 0;
    return ok;
}

void Host::stop() {
    // A plug-in that is still enabled gets its disable call before its stop call.
    if (enabled_) disable();
    stop_();
    started_ = false;
}

int Host::enable() {
    int ok = enable_();
    enabled_ = ok != 0;
    return ok;
}

void Host::disable() {
    disable_();
    enabled_ = false;
}

void Host::message(int from, int message, std::intptr_t param) {
    receive_(from, message, reinterpret_cast<void*>(param));
}

// Time and counter advance even while the plug-in is disabled, and before the loops run, so a loop
// sees the new time. The interval a loop returns is ignored: it runs again next frame.
void Host::frame(float dt) {
    simTime_ += dt;
    ++counter_;
    // The simulator calls no flight loop of a plug-in that is not enabled.
    if (!enabled_) return;
    // By index, without a copy: a loop may unregister itself, and a frame must not
    // allocate, or the plug-in's frame cost could not be told from the host's.
    for (std::size_t i = 0; i < loops_.size();) {
        // Copied out because the call may add or remove loops, which would leave a reference into
        // the vector dangling.
        const Loop l = loops_[i];
        l.fn(dt, dt, counter_, l.refcon);
        // A loop that unregistered itself is gone; the next one now sits at i.
        if (i < loops_.size() && loops_[i].fn == l.fn && loops_[i].refcon == l.refcon) ++i;
    }
}

bool Host::logged(const std::string& text) const { return countLogged(text) > 0; }

// Counts lines, not occurrences: a line holding the text twice adds one. Text still waiting for
// its newline is not searched.
std::size_t Host::countLogged(const std::string& text) const {
    std::size_t n = 0;
    for (const std::string& line : lines_) n += line.find(text) != std::string::npos;
    return n;
}

// Only counts the call and lets it proceed; the total is atomic because callers may be on several
// threads.
void Host::checkThread() {
    if (std::this_thread::get_id() != owner_) ++offThreadCalls_;
}

// A hidden reference looks just like an undefined one. The result is the DataRef itself, passed as
// an opaque handle.
void* Host::findDataRef(const char* name) {
    DataRef* r = name ? ref(name) : nullptr;
    return r && !r->missing ? r : nullptr;
}

namespace {
void HostGetMETAR(const char* airport, void* out);
}  // namespace

void* Host::findSymbol(const char* name) {
    if (name && metarAvailable_ && std::strcmp(name, "XPLMGetMETARForAirport") == 0) {
        return reinterpret_cast<void*>(&HostGetMETAR);
    }
    return nullptr;
}

std::string Host::metarFor(const std::string& ident) const {
    auto it = metars_.find(ident);
    return it == metars_.end() ? std::string() : it->second;
}

// Text may arrive in pieces: "ab" and then "c\nd" gives the line "abc" and leaves "d" in partial_
// until another newline comes.
void Host::debugString(const char* text) {
    partial_ += text ? text : "";
    std::size_t nl;
    while ((nl = partial_.find('\n')) != std::string::npos) {
        lines_.push_back(partial_.substr(0, nl));
        if (echoLog_) std::fprintf(stderr, "%s\n", lines_.back().c_str());
        partial_.erase(0, nl + 1);
    }
}

void Host::registerLoop(FlightLoopFn fn, float, void* refcon) { loops_.push_back({fn, refcon}); }

// Both function and refcon must match, since one function may be registered several times with
// different refcons.
void Host::unregisterLoop(FlightLoopFn fn, void* refcon) {
    std::erase_if(loops_, [&](const Loop& l) { return l.fn == fn && l.refcon == refcon; });
}

// The caller's buffer must hold 512 bytes; a longer path is cut to 511 characters and a
// terminator.
void Host::systemPath(char* out) const { std::snprintf(out, 512, "%s", systemPath_.c_str()); }

// Counts first, so the observer sees a total that includes this write.
void Host::noteWrite(DataRef& ref) {
    ++ref.writes;
    if (writeObserver_) writeObserver_(ref);
}

namespace {
// The simulator's METAR lookup: an ident in, a 150-byte text out.
void HostGetMETAR(const char* airport, void* out) {
    Host* h = Host::current();
    char* buffer = static_cast<char*>(out);
    // Cleared before the early return, so the caller gets an empty text when there is no host or
    // no airport. Longer reports are cut to 149 characters.
    std::memset(buffer, 0, 150);
    if (!h || !airport) return;
    h->checkThread();
    std::snprintf(buffer, 150, "%s", h->metarFor(airport).c_str());
}
}  // namespace

}  // namespace simhost
