#include "app/KeepOnExit.h"

#include <cstdlib>
#include <utility>

namespace jovra {

KeepOnExit& KeepOnExit::process() {
    // Never destroyed: the handlers may run after static destructors have begun.
    static KeepOnExit* const instance = [] {
        auto* made = new KeepOnExit;
        // Handlers run in the reverse order of their installing.
        std::atexit([] { KeepOnExit::process().await(); });
        std::atexit([] { KeepOnExit::process().keep(); });
        return made;
    }();
    return *instance;
}

void KeepOnExit::watch(std::function<void()> keep) {
    const std::lock_guard keeping(keeping_);
    keep_ = std::move(keep);
}

void KeepOnExit::unwatch() {
    const std::lock_guard keeping(keeping_);
    keep_ = nullptr;
}

void KeepOnExit::keep() {
    if (teardown_.load() == std::this_thread::get_id()) return;
    const std::lock_guard keeping(keeping_);
    if (auto keep = std::exchange(keep_, nullptr)) keep();
}

void KeepOnExit::await() {
    if (teardown_.load() == std::this_thread::get_id()) return;
    const std::lock_guard kept(keeping_);
}

}  // namespace jovra
