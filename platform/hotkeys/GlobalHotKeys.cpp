#include "platform/hotkeys/GlobalHotKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <set>
#include <string>

namespace jovra {
namespace {

// Xlib reports a refused grab (BadAccess: another client holds it) through the
// process-wide error handler, so grabs are made with a counting handler in place.
std::atomic<int> gGrabErrors{0};

int countGrabError(Display*, XErrorEvent*) {
    gGrabErrors.fetch_add(1);
    return 0;
}

unsigned numLockMask(Display* display) {
    unsigned mask = 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) return Mod2Mask;
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock) mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
}

constexpr unsigned kHotKeyModifiers = ControlMask | Mod1Mask;

}  // namespace

GlobalHotKeys::GlobalHotKeys(Action action, Poster post, const char* displayName)
    : action_(std::move(action)), post_(std::move(post)) {
    Display* display = XOpenDisplay(displayName);
    if (!display) return;  // no X server: the shortcuts are simply unavailable
    display_ = display;
    root_ = DefaultRootWindow(display);

    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);

    // The shortcut must work whether CapsLock or NumLock is on.
    const unsigned numLock = numLockMask(display);
    modifierSets_ = {kHotKeyModifiers, kHotKeyModifiers | LockMask, kHotKeyModifiers | numLock,
                     kHotKeyModifiers | LockMask | numLock};

    XSync(display, False);
    auto previous = XSetErrorHandler(countGrabError);
    for (HotKey key : allHotKeys) {
        const KeySym sym = XStringToKeysym(std::string(1, hotKeyLetter(key)).c_str());
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (code == 0) continue;
        gGrabErrors = 0;
        for (unsigned modifiers : modifierSets_) {
            XGrabKey(display, code, modifiers, root_, False, GrabModeAsync, GrabModeAsync);
        }
        XSync(display, False);
        if (gGrabErrors.load() != 0) {
            // Release whatever variants did succeed; a half-grabbed key would act
            // only with CapsLock on, which is worse than not at all.
            for (unsigned modifiers : modifierSets_) XUngrabKey(display, code, modifiers, root_);
            XSync(display, False);
            continue;
        }
        grabs_.push_back({key, code});
        registered_.push_back(key);
    }
    XSetErrorHandler(previous);
    XFlush(display);

    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakePipe_[0] = wakePipe_[1] = -1;
        return;
    }
    thread_ = std::thread([this] { run(); });
}

GlobalHotKeys::~GlobalHotKeys() {
    if (thread_.joinable()) {
        const char stop = 1;
        [[maybe_unused]] auto written = write(wakePipe_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : wakePipe_) {
        if (fd >= 0) close(fd);
    }
    if (auto* display = static_cast<Display*>(display_)) {
        for (const Grab& grab : grabs_) {
            for (unsigned modifiers : modifierSets_) XUngrabKey(display, grab.keycode, modifiers, root_);
        }
        // The server orders requests per client only: wait until the keys are
        // free, so a registration made right after this (a restart) can take them.
        XSync(display, False);
        XCloseDisplay(display);
    }
}

void GlobalHotKeys::run() {
    auto* display = static_cast<Display*>(display_);
    std::set<unsigned> held;  // keys pressed and not yet released: repeats are ignored
    std::array<pollfd, 2> fds{pollfd{ConnectionNumber(display), POLLIN, 0}, pollfd{wakePipe_[0], POLLIN, 0}};
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != KeyPress && event.type != KeyRelease) continue;
            const unsigned code = event.xkey.keycode;
            const Grab* grab = nullptr;
            for (const Grab& g : grabs_) {
                if (g.keycode == code) grab = &g;
            }
            if (!grab) continue;
            if (event.type == KeyRelease) {
                held.erase(code);
                continue;
            }
            if ((event.xkey.state & kHotKeyModifiers) != kHotKeyModifiers) continue;
            if (!held.insert(code).second) continue;
            const HotKey key = grab->key;
            post_([action = action_, key] { action(key); });
        }
        fds[0].revents = fds[1].revents = 0;
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[1].revents != 0) return;
        if (fds[0].revents & (POLLHUP | POLLERR)) return;  // the X server went away
    }
}

}  // namespace jovra
