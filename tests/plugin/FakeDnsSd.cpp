// Stands in for the system's dns_sd library in the discovery test. It carries that
// library's soname, so once the test has loaded it the plug-in's dlopen by name
// finds it; it records each registration's interface instead of announcing
// anything, and can refuse the local-only interface as Avahi's library does.
#include <cstdint>
#include <vector>

namespace {

struct Service {};

using Reply = void (*)(Service*, std::uint32_t, std::int32_t, const char*, const char*, const char*, void*);

constexpr std::uint32_t kLocalOnly = static_cast<std::uint32_t>(-1);
constexpr std::int32_t kUnsupported = -65544;

std::vector<std::uint32_t> gInterfaces;
bool gRefuseLocalOnly = false;
Service gService;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t DNSServiceRegister(Service** ref, std::uint32_t,
                                                                       std::uint32_t interfaceIndex, const char*,
                                                                       const char*, const char*, const char*,
                                                                       std::uint16_t, std::uint16_t, const void*, Reply,
                                                                       void*) {
    gInterfaces.push_back(interfaceIndex);
    if (gRefuseLocalOnly && interfaceIndex == kLocalOnly) return kUnsupported;
    *ref = &gService;
    return 0;
}

__attribute__((visibility("default"))) int DNSServiceRefSockFD(Service*) { return -1; }
__attribute__((visibility("default"))) std::int32_t DNSServiceProcessResult(Service*) { return 0; }
__attribute__((visibility("default"))) void DNSServiceRefDeallocate(Service*) {}

// What the test reads and sets.
__attribute__((visibility("default"))) const std::vector<std::uint32_t>* FakeDnsSdInterfaces() { return &gInterfaces; }
__attribute__((visibility("default"))) void FakeDnsSdBehave(bool refuseLocalOnly) {
    gInterfaces.clear();
    gRefuseLocalOnly = refuseLocalOnly;
}
}
