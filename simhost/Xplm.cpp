// The simulator side of the plug-in interface: the XPLM functions the plug-in
// calls, answered by the current Host. The executable exports them so that the
// dynamic loader binds the plug-in's undefined symbols to these.
#include <algorithm>
#include <cstring>

#include "Host.h"

using simhost::DataRef;
using simhost::Host;
using simhost::RefType;

namespace {

DataRef* Ref(void* handle) {
    Host* h = Host::current();
    if (h) h->checkThread();
    return static_cast<DataRef*>(handle);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void XPLMEnableFeature(const char* feature, int enable) {
    if (Host* h = Host::current()) {
        h->checkThread();
        h->enableFeature(feature, enable);
    }
}

__attribute__((visibility("default"))) void* XPLMFindDataRef(const char* name) {
    Host* h = Host::current();
    if (!h) return nullptr;
    h->checkThread();
    return h->findDataRef(name);
}

__attribute__((visibility("default"))) void* XPLMFindSymbol(const char* name) {
    Host* h = Host::current();
    if (!h) return nullptr;
    h->checkThread();
    return h->findSymbol(name);
}

// Like the simulator, a read of the wrong type gives 0.
__attribute__((visibility("default"))) int XPLMGetDatai(void* handle) {
    DataRef* r = Ref(handle);
    return r && r->type == RefType::intType ? r->i : 0;
}

__attribute__((visibility("default"))) float XPLMGetDataf(void* handle) {
    DataRef* r = Ref(handle);
    return r && r->type == RefType::floatType ? r->f : 0.0f;
}

__attribute__((visibility("default"))) double XPLMGetDatad(void* handle) {
    DataRef* r = Ref(handle);
    return r && r->type == RefType::doubleType ? r->d : 0.0;
}

__attribute__((visibility("default"))) int XPLMGetDatab(void* handle, void* out, int offset, int maxBytes) {
    DataRef* r = Ref(handle);
    if (!r || r->type != RefType::bytes) return 0;
    const int size = static_cast<int>(r->bytes.size());
    if (!out) return size;
    if (offset < 0 || offset >= size || maxBytes <= 0) return 0;
    const int n = std::min(maxBytes, size - offset);
    std::memcpy(out, r->bytes.data() + offset, static_cast<std::size_t>(n));
    return n;
}

__attribute__((visibility("default"))) void XPLMSetDataf(void* handle, float value) {
    DataRef* r = Ref(handle);
    if (!r || r->type != RefType::floatType) return;
    r->f = value;
    r->d = value;
    if (Host* h = Host::current()) h->noteWrite(*r);
}

__attribute__((visibility("default"))) void XPLMGetSystemPath(char* out) {
    if (Host* h = Host::current()) {
        h->checkThread();
        h->systemPath(out);
    } else if (out) {
        out[0] = '\0';
    }
}

__attribute__((visibility("default"))) void XPLMRegisterFlightLoopCallback(Host::FlightLoopFn fn, float interval,
                                                                           void* refcon) {
    if (Host* h = Host::current()) {
        h->checkThread();
        h->registerLoop(fn, interval, refcon);
    }
}

__attribute__((visibility("default"))) void XPLMUnregisterFlightLoopCallback(Host::FlightLoopFn fn, void* refcon) {
    if (Host* h = Host::current()) {
        h->checkThread();
        h->unregisterLoop(fn, refcon);
    }
}

__attribute__((visibility("default"))) void XPLMDebugString(const char* text) {
    if (Host* h = Host::current()) {
        h->checkThread();
        h->debugString(text);
    }
}

}  // extern "C"
