#include "sys/dispatch/MainQueue.h"
#include "sys/dispatch/SerialQueue.h"
#include "sys/dispatch/StrictTimer.h"
#include "sys/dispatch/ThreadPriority.h"
#include "sys/dispatch/Uptime.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <pthread.h>
#include <set>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace jovra;

namespace {

std::string currentThreadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

}  // namespace

TEST(SerialQueue, RunsInPostedOrderOnOneNamedThread) {
    SerialQueue queue("com.velmorth.jovra.desktop.flightfeed", QueuePriority::utility);
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::string name;
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
            name = currentThreadName();
        });
    queue.drain();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(name, "flightfeed");
}

TEST(SerialQueue, AWorkItemThatThrowsIsLoggedAndTheQueueGoesOn) {
    SerialQueue queue("throwing");
    std::vector<int> ran;
    testing::internal::CaptureStderr();
    queue.async([] { throw std::bad_alloc(); });
    queue.async([] { throw 42; });
    queue.async([&] { ran.push_back(1); });
    // A sync item that throws still lets its caller go on.
    queue.sync([] { throw std::runtime_error("broken file"); });
    queue.sync([&] { ran.push_back(2); });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_NE(log.find("throwing"), std::string::npos) << log;
    EXPECT_NE(log.find("broken file"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

TEST(SerialQueue, SyncFromItsOwnThreadRunsInline) {
    SerialQueue queue("test");
    bool inner = false;
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        queue.sync([&] { inner = true; });  // would deadlock if it waited for itself
    });
    EXPECT_TRUE(inner);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncForLeavesABusyQueueWhoseWorkRunsLater) {
    SerialQueue queue("test");
    std::promise<void> release;
    queue.async([held = release.get_future().share()] { held.wait(); });
    std::atomic<bool> ran{false};
    EXPECT_FALSE(queue.syncFor([&] { ran = true; }, std::chrono::milliseconds(10)));
    EXPECT_FALSE(ran);
    release.set_value();
    queue.drain();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(queue.syncFor([&] { ran = false; }, test::kPatience));
    EXPECT_FALSE(ran);
    queue.sync([&] {
        EXPECT_TRUE(queue.syncFor([&] { ran = true; }, std::chrono::milliseconds(0)));  // inline, as sync
    });
    EXPECT_TRUE(ran);
}

TEST(SerialQueue, DestructionRunsWhatWasPosted) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("test");
        for (int i = 0; i < 50; ++i) queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 50);
}

TEST(SerialQueue, CanBeDestroyedByItsOwnWork) {
    auto queue = std::make_shared<SerialQueue>("test");
    std::promise<void> done;
    auto* raw = queue.get();
    raw->async([q = std::move(queue), &done]() mutable {
        q.reset();  // the last owner lets go on the queue's own thread
        done.set_value();
    });
    EXPECT_EQ(done.get_future().wait_for(test::kPatience), std::future_status::ready);
}

TEST(ThreadPriority, LongLabelsKeepTheirLastComponent) {
    EXPECT_EQ(threadNameFor("com.velmorth.jovra.desktop.udp"), "udp");
    EXPECT_EQ(threadNameFor("output"), "output");
    EXPECT_EQ(threadNameFor("abcdefghijklmnopqrstuvwxyz"), "abcdefghijklmno");
}

TEST(StrictTimer, FiresRepeatedlyOnItsOwnThreadUntilCancelled) {
    std::atomic<int> fired{0};
    std::promise<std::string> name;
    StrictTimer timer("output", 0.002, uptime(), [&] {
        if (fired++ == 0) name.set_value(currentThreadName());
    });
    auto future = name.get_future();
    ASSERT_EQ(future.wait_for(test::kPatience), std::future_status::ready);
    EXPECT_EQ(future.get(), "output");
    while (fired.load() < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    timer.cancel();
    const int afterCancel = fired.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(fired.load(), afterCancel);
}

TEST(StrictTimer, SkipsMissedDeadlinesInsteadOfBursting) {
    // The first handler overruns five 10 ms deadlines; they are skipped, so the
    // second call comes on the grid after the overrun, not five times at once.
    std::atomic<int> fired{0};
    std::promise<void> second;
    StrictTimer timer("test", 0.010, uptime(), [&] {
        const int n = fired++;
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(55));
        else if (n == 1)
            second.set_value();
    });
    ASSERT_EQ(second.get_future().wait_for(test::kPatience), std::future_status::ready);
    timer.cancel();
    EXPECT_GE(timer.skippedDeadlines(), 5);
}

TEST(StrictTimer, CancelFromItsOwnHandlerStopsIt) {
    std::atomic<int> fired{0};
    std::promise<void> cancelled;
    std::unique_ptr<StrictTimer> timer;
    std::mutex m;
    {
        std::lock_guard lock(m);
        timer = std::make_unique<StrictTimer>("test", 0.001, uptime(), [&] {
            std::lock_guard lock(m);
            if (++fired == 3) {
                timer->cancel();
                cancelled.set_value();
            }
        });
    }
    ASSERT_EQ(cancelled.get_future().wait_for(test::kPatience), std::future_status::ready);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(fired.load(), 3);
    std::lock_guard lock(m);
    timer.reset();
}

TEST(Uptime, IsMonotonicSeconds) {
    const double a = uptime();
    const double b = uptime();
    EXPECT_GT(a, 0);
    EXPECT_LE(a, b);
    EXPECT_NEAR(static_cast<double>(uptimeNanoseconds()) * 1e-9, uptime(), 1.0);
}

TEST(MainQueue, PostGoesToTheInstalledQueueAndIsDroppedWithoutOne) {
    MainQueue::install(nullptr);
    EXPECT_FALSE(MainQueue::post([] {}));

    auto main = std::make_shared<ManualMainQueue>();
    MainQueue::install(main);
    std::vector<int> seen;
    std::thread worker([&] { MainQueue::post([&] { seen.push_back(1); }); });
    worker.join();
    EXPECT_EQ(main->pendingCount(), 1u);
    EXPECT_TRUE(seen.empty());  // nothing runs until the main thread runs the queue
    main->async([&] {
        seen.push_back(2);
        MainQueue::post([&] { seen.push_back(3); });  // posted while running: runs in the same pass
    });
    EXPECT_EQ(main->runPending(), 3u);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    MainQueue::install(nullptr);
}

TEST(MainQueue, WaitAndRunDeliversWorkFromAnotherThread) {
    ManualMainQueue main;
    std::thread worker([&] { main.async([] {}); });
    std::size_t ran = 0;
    test::eventually([&] { return ran > 0; }, [&] { ran = main.waitAndRun(0.1); });
    worker.join();
    EXPECT_EQ(ran, 1u);
}

TEST(MainQueue, RunReturnsAfterStop) {
    ManualMainQueue main;
    int ran = 0;
    std::thread worker([&] {
        main.async([&] { ++ran; });
        main.stop();
    });
    main.run();
    worker.join();
    EXPECT_EQ(ran, 1);
}
