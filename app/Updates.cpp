#include "app/Updates.h"

#include "sys/net/UrlRules.h"
#include "sys/dispatch/MainQueue.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <vector>

namespace jovra {
namespace {

std::optional<std::vector<long long>> versionParts(const std::string& text) {
    std::vector<long long> parts;
    const char* p = text.data();
    const char* end = p + text.size();
    if (p != end && (*p == 'v' || *p == 'V')) ++p;
    while (true) {
        long long value = 0;
        auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc() || value < 0) return std::nullopt;
        parts.push_back(value);
        p = next;
        if (p == end) return parts;
        if (*p != '.') return std::nullopt;
        ++p;
    }
}

}  // namespace

Updates::Updates(std::shared_ptr<UpdateFeed> feed, std::string currentVersion)
    : feed_(std::move(feed)), currentVersion_(std::move(currentVersion)) {}

void Updates::start() {
    if (started_) return;
    started_ = true;
    setCanCheck(feed_ != nullptr);
}

void Updates::setCanCheck(bool value) {
    canCheck_ = value;
    changed_.notify(Field::canCheckForUpdates);
}

void Updates::checkForUpdates() {
    if (!canCheck_ || !feed_) return;
    setCanCheck(false);  // one check at a time
    std::weak_ptr<bool> alive = alive_;
    feed_->fetchLatest([this, alive](std::optional<UpdateFeed::Latest> latest, UpdateFeed::Error) {
        MainQueue::post([this, alive, latest = std::move(latest)] {
            if (alive.lock()) finish(latest);
        });
    });
}

void Updates::finish(std::optional<UpdateFeed::Latest> latest) {
    Result result{Result::Kind::failed, {}, {}};
    if (latest) {
        auto order = compareVersions(latest->version, currentVersion_);
        if (order && *order > 0) {
            result = {Result::Kind::newerAvailable, latest->version, latest->page};
        } else if (order) {
            result = {Result::Kind::upToDate, {}, {}};
        }
    }
    result_ = result;
    changed_.notify(Field::result);
    setCanCheck(true);
}

std::optional<int> Updates::compareVersions(const std::string& a, const std::string& b) {
    auto pa = versionParts(a);
    auto pb = versionParts(b);
    if (!pa || !pb) return std::nullopt;
    const std::size_t n = std::max(pa->size(), pb->size());
    for (std::size_t i = 0; i < n; ++i) {
        const long long x = i < pa->size() ? (*pa)[i] : 0;
        const long long y = i < pb->size() ? (*pb)[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<UpdateFeed::Latest> Updates::parseFeed(const std::string& body) {
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    auto version = json.find("version");
    if (version == json.end() || !version->is_string()) return std::nullopt;
    UpdateFeed::Latest latest{version->get<std::string>(), {}};
    auto page = json.find("page");
    // Only a whole https address is passed on to be opened: never a file, a command,
    // or an address with markup or anything else after it.
    if (page != json.end() && page->is_string() && isWebPageURL(page->get<std::string>())) {
        latest.page = page->get<std::string>();
    }
    return latest;
}

bool RelaunchHold::shouldPostpone(bool isRunning, std::function<void()> resume) {
    if (!isRunning) return false;
    waiting_ = std::move(resume);
    return true;
}

void RelaunchHold::trackingChanged(bool isRunning) {
    if (isRunning || !waiting_) return;
    auto resume = std::move(waiting_);
    waiting_ = nullptr;
    resume();
}

}  // namespace jovra
