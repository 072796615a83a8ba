#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "review/PilotReview.h"
#include "sys/dispatch/MainQueue.h"
#include "tests/flight/FlightScript.h"
#include "tests/flight/TempDir.h"
#include "tests/support/Eventually.h"

namespace jovra {

struct PilotReviewTest : ::testing::Test {
    TempDir temp;
    std::filesystem::path folder = temp.path() / "JOVRA Desktop";
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();

    void SetUp() override { MainQueue::install(main); }
    void TearDown() override { MainQueue::install(nullptr); }

    FlightStore store() const { return FlightStore::inSupportFolder(folder); }

    // Stores the flights the recorder makes of `script`, as an earlier run would have.
    std::vector<FlightRecord> storeFlights(const FlightScript& script) {
        auto flights = recordFlights(script.samples());
        for (const auto& f : flights) EXPECT_FALSE(store().save(f));
        return flights;
    }

    // Hands samples over no faster than the review takes them, as the feed does at
    // the simulator's pace: the review drops what waits beyond its bound.
    static void ingest(PilotReview& review, const std::vector<FlightSample>& samples, std::size_t from = 0,
                       std::size_t to = SIZE_MAX) {
        for (std::size_t i = from; i < samples.size() && i < to; ++i) {
            review.ingest(samples[i]);
            if (i % 256 == 255) settle(review);
        }
    }

    // Returns once the review's queue has done what was handed to it, without Quit's
    // keeping of the flights that drain() does.
    static void settle(PilotReview& review) {
        review.queue().sync([] {});
    }

    // Runs main-queue work until `done`, or until the wait runs out.
    void runMainUntil(const std::function<bool()>& done) {
        test::eventually(done, [&] { main->waitAndRun(0.01); });
    }
};

}  // namespace jovra
