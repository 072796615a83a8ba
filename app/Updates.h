#pragma once

#include "sys/dispatch/ChangeSignal.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace jovra {

// Where the newest version is published. Implementations fetch on their own
// thread and call back from it.
class UpdateFeed {
public:
    enum class Error { unreachable, badResponse };
    struct Latest {
        std::string version;
        std::string page;  // where to read about and get it; may be empty
    };
    virtual ~UpdateFeed() = default;
    // `done` gets the latest version, or none and what went wrong.
    virtual void fetchLatest(std::function<void(std::optional<Latest>, Error)> done) = 0;
};

// The update hook: says whether a check may start, runs a user-initiated check
// and reports whether a newer version exists. It never downloads or runs
// anything; getting the update is left to the user.
class Updates {
public:
    enum class Field { canCheckForUpdates, result };
    struct Result {
        enum class Kind { upToDate, newerAvailable, failed };
        Kind kind;
        std::string version;  // the feed's version for newerAvailable
        std::string page;
    };

    // Without a feed (no feed address configured) checks are unavailable.
    Updates(std::shared_ptr<UpdateFeed> feed, std::string currentVersion);

    ChangeSignal<Field>& changed() { return changed_; }
    bool canCheckForUpdates() const { return canCheck_; }
    const std::optional<Result>& result() const { return result_; }

    // Enables checks when there is a feed; a second call does nothing.
    void start();
    // Starts a check when one may start; the result arrives on the main queue.
    void checkForUpdates();

    // Numeric dotted versions, missing parts as 0: -1, 0 or 1. Text that is not
    // a dotted number compares as none (no update offered).
    static std::optional<int> compareVersions(const std::string& a, const std::string& b);
    // {"version": "1.2.3", "page": "https://…"}: none when the version is missing;
    // the page is kept only when it is a whole https address with a host.
    static std::optional<UpdateFeed::Latest> parseFeed(const std::string& body);

private:
    void finish(std::optional<UpdateFeed::Latest> latest);
    void setCanCheck(bool value);

    std::shared_ptr<UpdateFeed> feed_;
    std::string currentVersion_;
    bool started_ = false;
    bool canCheck_ = false;
    std::optional<Result> result_;
    ChangeSignal<Field> changed_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Holds back a relaunch while head tracking runs: an update that wants to
// restart the application waits until tracking stops. Plain logic, no clock.
class RelaunchHold {
public:
    // Asked before a relaunch. Returns true when it must wait; then `resume` is
    // kept (replacing, without calling, one kept earlier) until tracking stops.
    bool shouldPostpone(bool isRunning, std::function<void()> resume);
    // Every assignment of the tracking flag: false runs a kept relaunch once.
    void trackingChanged(bool isRunning);
    bool isHolding() const { return static_cast<bool>(waiting_); }

private:
    std::function<void()> waiting_;
};

}  // namespace jovra
