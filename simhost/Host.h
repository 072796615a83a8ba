// A stand-in for the simulator: it holds typed datarefs (each of which can be made
// missing), loads a plug-in, calls its entry points and flight loops on the thread
// that created it, and keeps every line the plug-in writes to the log.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace simhost {

enum class RefType { intType, floatType, doubleType, bytes };

struct DataRef {
    std::string name;
    RefType type = RefType::floatType;
    int i = 0;
    float f = 0;
    double d = 0;
    std::string bytes;
    bool missing = false;
    std::uint64_t writes = 0;

    double number() const;
};

class Host {
public:
    using FlightLoopFn = float (*)(float, float, int, void*);
    using WriteObserver = std::function<void(const DataRef&)>;

    // The host becomes the one the XPLM functions of this process talk to.
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    static Host* current();

    // Every dataref the plug-in looks for, as for an aircraft parked on the ground.
    void addStandardDatarefs();
    DataRef& define(const std::string& name, RefType type);
    DataRef* ref(const std::string& name);  // null when never defined
    void setNumber(const std::string& name, double value);
    void setBytes(const std::string& name, const std::string& value);
    double number(const std::string& name);
    void makeMissing(const std::string& name, bool missing = true);
    void setSystemPath(std::string path) { systemPath_ = std::move(path); }
    // Whether XPLMFindSymbol finds a METAR function, and what it answers.
    void setMetarAvailable(bool available) { metarAvailable_ = available; }
    void setMetar(const std::string& ident, const std::string& text) { metars_[ident] = text; }
    void onWrite(WriteObserver observer) { writeObserver_ = std::move(observer); }
    // Plug-in lines are echoed to stderr as they come when set.
    void setEchoLog(bool echo) { echoLog_ = echo; }

    // Loads a private copy of the plug-in so that every host starts from the
    // plug-in's initial state. False with a message when it cannot be loaded.
    bool load(const std::string& path, std::string* error);
    int start();
    void stop();
    int enable();
    void disable();
    void message(int from, int message, std::intptr_t param);
    // One simulator frame: every registered flight loop with this frame time, while
    // the plug-in is enabled.
    void frame(float dt);
    bool started() const { return started_; }
    bool enabled() const { return enabled_; }
    double simTime() const { return simTime_; }

    const std::vector<std::string>& logLines() const { return lines_; }
    bool logged(const std::string& text) const;
    std::size_t countLogged(const std::string& text) const;
    // Calls into the XPLM functions from any thread but the host's own.
    std::uint64_t offThreadCalls() const { return offThreadCalls_.load(); }
    std::size_t flightLoopCount() const { return loops_.size(); }
    const std::string& pluginName() const { return name_; }
    const std::string& pluginSignature() const { return signature_; }
    const std::string& pluginDescription() const { return description_; }
    const std::map<std::string, int>& features() const { return features_; }

    // ---- the XPLM functions, called through the C entry points ----
    void* findDataRef(const char* name);
    void* findSymbol(const char* name);
    void debugString(const char* text);
    void registerLoop(FlightLoopFn fn, float interval, void* refcon);
    void unregisterLoop(FlightLoopFn fn, void* refcon);
    void enableFeature(const char* feature, int enable) { features_[feature ? feature : ""] = enable; }
    void systemPath(char* out) const;
    void noteWrite(DataRef& ref);
    void checkThread();
    std::string metarFor(const std::string& ident) const;

private:
    std::map<std::string, std::unique_ptr<DataRef>> refs_;
    struct Loop {
        FlightLoopFn fn;
        void* refcon;
    };
    std::vector<Loop> loops_;
    std::vector<std::string> lines_;
    std::string partial_;
    std::string systemPath_ = "/nonexistent/X-Plane/";
    bool metarAvailable_ = true;
    std::map<std::string, std::string> metars_;
    std::map<std::string, int> features_;
    WriteObserver writeObserver_;
    bool echoLog_ = false;
    std::thread::id owner_;
    std::atomic<std::uint64_t> offThreadCalls_{0};

    void* handle_ = nullptr;
    std::string copyDir_;
    int (*start_)(char*, char*, char*) = nullptr;
    void (*stop_)() = nullptr;
    int (*enable_)() = nullptr;
    void (*disable_)() = nullptr;
    void (*receive_)(int, int, void*) = nullptr;
    bool started_ = false;
    bool enabled_ = false;
    double simTime_ = 0;
    int counter_ = 0;
    std::string name_, signature_, description_;
};

}  // namespace simhost
