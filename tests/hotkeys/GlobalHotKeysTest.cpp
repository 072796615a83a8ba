#include <gtest/gtest.h>

#include "platform/hotkeys/GlobalHotKeys.h"
#include "tests/support/Eventually.h"

// After gtest: X11's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace jovra;
using namespace std::chrono_literals;

// Stands in for the main queue: work posted by the hot-key thread is run by the
// test thread, so the action is seen to run off the X thread.
class PostedWork {
public:
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
        ready_.notify_all();
    }
    // Runs what arrives within `wait`; returns how many items ran.
    int runFor(std::chrono::milliseconds wait) {
        int ran = 0;
        const auto until = std::chrono::steady_clock::now() + wait;
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!ready_.wait_until(lock, until, [&] { return !work_.empty(); })) return ran;
            auto work = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            work();
            ++ran;
            lock.lock();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> work_;
};

void xdotool(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

class GlobalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (tests run under xvfb-run)";
        if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
    }
    std::unique_ptr<GlobalHotKeys> make() {
        return std::make_unique<GlobalHotKeys>([this](HotKey key) { pressed.push_back(key); },
                                               [this](std::function<void()> w) { work.post(std::move(w)); });
    }
    // Runs the posted work until `count` presses came, and a moment more for any that
    // should not have (the server sends them in order, so they come before the last).
    void awaitPresses(std::size_t count) {
        test::eventually([&] { return pressed.size() >= count; }, [&] { work.runFor(20ms); });
        work.runFor(100ms);
    }
    PostedWork work;
    std::vector<HotKey> pressed;
};

TEST_F(GlobalHotKeysTest, EachShortcutFiresItsKeyWithAndWithoutLocks) {
    auto keys = make();
    ASSERT_EQ(keys->registered(),
              (std::vector<HotKey>{HotKey::center, HotKey::pause, HotKey::flightBar, HotKey::expand}));
    xdotool("key ctrl+alt+c ctrl+alt+p ctrl+alt+n ctrl+alt+e");
    awaitPresses(4);
    EXPECT_EQ(pressed, (std::vector<HotKey>{HotKey::center, HotKey::pause, HotKey::flightBar, HotKey::expand}));

    pressed.clear();
    // Without control+alt the letter is not ours; with CapsLock on it still is.
    xdotool("key ctrl+c alt+p");
    xdotool("key Caps_Lock ctrl+alt+c Caps_Lock");
    xdotool("key Num_Lock ctrl+alt+p Num_Lock");
    awaitPresses(2);
    EXPECT_EQ(pressed, (std::vector<HotKey>{HotKey::center, HotKey::pause}));
}

TEST_F(GlobalHotKeysTest, AHeldKeyFiresOnce) {
    auto keys = make();
    xdotool("keydown ctrl+alt+n");
    std::this_thread::sleep_for(1200ms);  // past the server's auto-repeat delay
    xdotool("keyup ctrl+alt+n");
    xdotool("key ctrl+alt+n");
    awaitPresses(2);
    EXPECT_EQ(pressed, (std::vector<HotKey>{HotKey::flightBar, HotKey::flightBar}));
}

TEST_F(GlobalHotKeysTest, AShortcutHeldByAnotherClientIsSkipped) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const KeyCode e = XKeysymToKeycode(other, XK_e);
    XGrabKey(other, e, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    {
        auto keys = make();
        EXPECT_EQ(keys->registered(), (std::vector<HotKey>{HotKey::center, HotKey::pause, HotKey::flightBar}));
        xdotool("key ctrl+alt+p");
        awaitPresses(1);
        EXPECT_EQ(pressed, (std::vector<HotKey>{HotKey::pause}));
    }
    XUngrabKey(other, e, ControlMask | Mod1Mask, DefaultRootWindow(other));
    XSync(other, False);
    XCloseDisplay(other);
    // Released on destruction: a new registration gets all four again. The other
    // client's release reaches the server in its own time on a busy machine.
    EXPECT_TRUE(test::eventually([&] { return make()->registered().size() == 4; }));
}

}  // namespace
