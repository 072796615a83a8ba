#include "app/Updates.h"

#include "sys/dispatch/MainQueue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace {

using namespace jovra;

TEST(Updates, ComparesDottedVersions) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> order;
    } cases[] = {
        {"0.2.0", "0.1.0", 1},   {"0.1.0", "0.1", 0}, {"0.1.9", "0.1.10", -1}, {"v1.0", "0.9.9", 1},
        {"1.0-beta", "0.1", {}}, {"", "0.1", {}},     {"1..2", "1.2", {}},     {"-1", "0", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Updates::compareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
}

TEST(Updates, ParsesTheFeedAndPassesOnlyWebPages) {
    auto latest = Updates::parseFeed(R"({"version":"0.3.0","page":"https://example.org/jovra"})");
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->version, "0.3.0");
    EXPECT_EQ(latest->page, "https://example.org/jovra");
    // A download page is any https page: queries, fragments and the like are kept whole.
    for (const char* page : {"https://example.org/download?version=0.3.0&os=linux", "https://example.org/notes#0.3.0",
                             "https://example.org/a+b:c"}) {
        const nlohmann::json feed{{"version", "0.3.0"}, {"page", page}};
        EXPECT_EQ(Updates::parseFeed(feed.dump())->page, page) << page;
    }
    // Anything but a whole https address with a host is dropped, markup after one included.
    for (const char* page : {"file:///bin/sh", "http://example.org/jovra", "https://", "https:///etc/passwd",
                             "https://example.com/x<a href=\"file:///etc/passwd\">Download</a>",
                             "https://example.com/x\nfile:///etc/passwd", "https://user@example.com/x",
                             "https://example.com/ x", "javascript:alert(1)//https://example.com"}) {
        const nlohmann::json feed{{"version", "0.3.0"}, {"page", page}};
        EXPECT_EQ(Updates::parseFeed(feed.dump())->page, "") << page;
    }
    EXPECT_FALSE(Updates::parseFeed(R"({"version":3})"));
    EXPECT_FALSE(Updates::parseFeed("not json"));
    EXPECT_FALSE(Updates::parseFeed("[]"));
}

struct FakeFeed : UpdateFeed {
    void fetchLatest(std::function<void(std::optional<Latest>, Error)> done) override { pending = std::move(done); }
    std::function<void(std::optional<Latest>, Error)> pending;
};

TEST(Updates, ChecksOnlyWithAFeedAndOneAtATime) {
    auto queue = std::make_shared<ManualMainQueue>();
    MainQueue::install(queue);

    Updates none(nullptr, "0.1.0");
    none.start();
    EXPECT_FALSE(none.canCheckForUpdates());  // no feed address: never enabled
    none.checkForUpdates();

    auto feed = std::make_shared<FakeFeed>();
    Updates updates(feed, "0.1.0");
    EXPECT_FALSE(updates.canCheckForUpdates());  // not before start
    updates.start();
    EXPECT_TRUE(updates.canCheckForUpdates());
    updates.checkForUpdates();
    EXPECT_FALSE(updates.canCheckForUpdates());
    feed->pending(UpdateFeed::Latest{"0.2.0", "https://example.org"}, UpdateFeed::Error::unreachable);
    EXPECT_FALSE(updates.result());  // arrives on the main queue
    queue->runPending();
    ASSERT_TRUE(updates.result());
    EXPECT_EQ(updates.result()->kind, Updates::Result::Kind::newerAvailable);
    EXPECT_EQ(updates.result()->version, "0.2.0");
    EXPECT_TRUE(updates.canCheckForUpdates());

    struct Answer {
        std::optional<UpdateFeed::Latest> latest;
        Updates::Result::Kind kind;
    } answers[] = {
        {UpdateFeed::Latest{"0.1.0", ""}, Updates::Result::Kind::upToDate},
        {UpdateFeed::Latest{"0.0.9", ""}, Updates::Result::Kind::upToDate},
        {UpdateFeed::Latest{"soon", ""}, Updates::Result::Kind::failed},
        {std::nullopt, Updates::Result::Kind::failed},
    };
    for (const auto& a : answers) {
        updates.checkForUpdates();
        feed->pending(a.latest, UpdateFeed::Error::unreachable);
        queue->runPending();
        EXPECT_EQ(updates.result()->kind, a.kind);
    }
    MainQueue::install(nullptr);
}

TEST(RelaunchHold, WaitsForTrackingToStopAndKeepsOnlyTheLatestRelaunch) {
    RelaunchHold hold;
    std::vector<int> relaunched;
    EXPECT_FALSE(hold.shouldPostpone(false, [&] { relaunched.push_back(0); }));
    EXPECT_TRUE(hold.shouldPostpone(true, [&] { relaunched.push_back(1); }));
    EXPECT_TRUE(hold.shouldPostpone(true, [&] { relaunched.push_back(2); }));  // replaces the first
    hold.trackingChanged(true);
    EXPECT_TRUE(relaunched.empty());
    hold.trackingChanged(false);
    hold.trackingChanged(false);
    EXPECT_EQ(relaunched, std::vector<int>{2});
    EXPECT_FALSE(hold.isHolding());
}

}  // namespace
