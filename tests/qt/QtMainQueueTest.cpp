#include "platform/qt/QtMainQueue.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

namespace {

using namespace jovra;

TEST(QtMainQueue, RunsWorkFromOtherThreadsOnTheEventLoopInOrder) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    MainQueue::install(std::make_shared<QtMainQueue>());

    const auto mainThread = std::this_thread::get_id();
    std::vector<int> ran;
    bool allOnMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            MainQueue::post([&, i] {
                ran.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
            });
        }
    });
    worker.join();
    EXPECT_TRUE(ran.empty());  // nothing runs until the loop does

    test::eventually([&] { return ran.size() >= 100; }, [] { QCoreApplication::processEvents(); });
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
    EXPECT_TRUE(allOnMain);
    MainQueue::install(nullptr);
}

}  // namespace
