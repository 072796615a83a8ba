#include "Discovery.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <net/if.h>
#include <poll.h>

#include <cstdint>

#include "Log.h"
#include "PluginState.h"

namespace {

// The few dns_sd calls we make, declared from their documented signatures.
using DNSServiceRef = struct DNSServiceOpaque*;
using DNSServiceFlags = std::uint32_t;
using DNSServiceErrorType = std::int32_t;
using DNSServiceRegisterReply = void (*)(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType, const char* name,
                                         const char* regtype, const char* domain, void* context);
using RegisterFn = DNSServiceErrorType (*)(DNSServiceRef*, DNSServiceFlags, std::uint32_t interfaceIndex,
                                           const char* name, const char* regtype, const char* domain, const char* host,
                                           std::uint16_t portNetworkOrder, std::uint16_t txtLen, const void* txtRecord,
                                           DNSServiceRegisterReply callBack, void* context);
using SockFdFn = int (*)(DNSServiceRef);
using ProcessResultFn = DNSServiceErrorType (*)(DNSServiceRef);
using DeallocateFn = void (*)(DNSServiceRef);

constexpr const char* kServiceType = "_orvlink._udp";
// The plug-in listens on loopback only, so it is announced to this machine only,
// never on the network. Avahi's library refuses the local-only index; there the
// loopback interface serves the same end.
constexpr std::uint32_t kInterfaceIndexLocalOnly = static_cast<std::uint32_t>(-1);
constexpr DNSServiceErrorType kErrorUnsupported = -65544;

void* gDNSLibrary = nullptr;
DNSServiceRef gDNSService = nullptr;
SockFdFn gSockFd = nullptr;
ProcessResultFn gProcessResult = nullptr;
DeallocateFn gDeallocate = nullptr;

void DNSCallback(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode, const char* name, const char* regtype,
                 const char*, void*) {
    if (errorCode != 0) {
        Log("bonjour registration error %d", static_cast<int>(errorCode));
    } else {
        Log("advertising as \"%s\" on %s", name ? name : "?", regtype ? regtype : kServiceType);
    }
}

// The library stays loaded once opened: it may have registered exit handlers,
// and a second start finds it again through the same handle.
void ForgetCalls() {
    gSockFd = nullptr;
    gProcessResult = nullptr;
    gDeallocate = nullptr;
}

}  // namespace

bool DiscoveryStart(int port) {
    if (!gDNSLibrary) gDNSLibrary = dlopen("libdns_sd.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!gDNSLibrary) {
        Log("libdns_sd.so.1 not found (discovery unavailable)");
        return false;
    }
    auto registerService = reinterpret_cast<RegisterFn>(dlsym(gDNSLibrary, "DNSServiceRegister"));
    gSockFd = reinterpret_cast<SockFdFn>(dlsym(gDNSLibrary, "DNSServiceRefSockFD"));
    gProcessResult = reinterpret_cast<ProcessResultFn>(dlsym(gDNSLibrary, "DNSServiceProcessResult"));
    gDeallocate = reinterpret_cast<DeallocateFn>(dlsym(gDNSLibrary, "DNSServiceRefDeallocate"));
    if (!registerService || !gSockFd || !gProcessResult || !gDeallocate) {
        Log("libdns_sd.so.1 lacks the registration calls (discovery unavailable)");
        ForgetCalls();
        return false;
    }
    auto registerOn = [&](std::uint32_t interfaceIndex) {
        return registerService(&gDNSService, 0, interfaceIndex, nullptr, kServiceType, nullptr, nullptr,
                               htons(static_cast<std::uint16_t>(port)), 0, nullptr, DNSCallback, nullptr);
    };
    DNSServiceErrorType err = registerOn(kInterfaceIndexLocalOnly);
    if (err == kErrorUnsupported) {
        const unsigned loopback = if_nametoindex("lo");
        if (loopback != 0) err = registerOn(loopback);
    }
    if (err != 0) {
        Log("DNSServiceRegister failed: %d (discovery unavailable)", static_cast<int>(err));
        gDNSService = nullptr;
        ForgetCalls();
        return false;
    }
    gDNSRegistered = true;
    return true;
}

void DiscoveryPoll() {
    if (!gDNSRegistered || !gDNSService) return;
    int fd = gSockFd(gDNSService);
    if (fd < 0) return;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) gProcessResult(gDNSService);
}

void DiscoveryStop() {
    if (gDNSService && gDeallocate) gDeallocate(gDNSService);
    gDNSService = nullptr;
    gDNSRegistered = false;
    ForgetCalls();
}
