#pragma once

#include "app/HotKey.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace jovra {

// System-wide control+alt shortcuts on X11. Keys are grabbed on the root window
// over a connection of our own, read on a thread of our own, and each press is
// handed to `post` (the main queue) so the action never runs on that thread.
// Auto-repeat is made detectable, so a held key fires once.
class GlobalHotKeys {
public:
    using Action = std::function<void(HotKey)>;
    using Poster = std::function<void(std::function<void()>)>;

    // An empty display name uses $DISPLAY. Without a display nothing is registered.
    GlobalHotKeys(Action action, Poster post, const char* displayName = nullptr);
    ~GlobalHotKeys();
    GlobalHotKeys(const GlobalHotKeys&) = delete;
    GlobalHotKeys& operator=(const GlobalHotKeys&) = delete;

    // The shortcuts whose grab succeeded, in registration order. A grab another
    // client already holds is skipped, as a failed registration is.
    const std::vector<HotKey>& registered() const { return registered_; }

private:
    struct Grab {
        HotKey key;
        unsigned keycode;
    };

    void run();

    Action action_;
    Poster post_;
    void* display_ = nullptr;  // Display*, kept opaque so X11's macros stay out of headers
    unsigned long root_ = 0;
    std::vector<unsigned> modifierSets_;
    std::vector<Grab> grabs_;
    std::vector<HotKey> registered_;
    int wakePipe_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace jovra
