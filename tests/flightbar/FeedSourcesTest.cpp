#include "flightbar/FeedSources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace jovra;
using Kind = BlackBoxStatus::Kind;

TEST(FeedSources, TheBarReadsTheReviewsBlackBox) {
    struct Case {
        BlackBoxState state;
        BlackBoxStatus want;
    };
    const Case cases[] = {
        {BlackBoxState::idle(), {Kind::idle, 0}},
        {BlackBoxState::finalising(42), {Kind::finalising, 42}},
        {BlackBoxState::recordedState(), {Kind::recorded, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(FeedSources::blackBoxStatus(c.state), c.want) << int(c.want.kind);

    // Without a review the bar has no status; with one it has the review's.
    EXPECT_EQ(FeedSources(nullptr, FeedSources::statusOf(nullptr), {}).reviewStatus(), std::nullopt);
    const auto folder = std::filesystem::temp_directory_path() / ("feed-sources-" + std::to_string(::getpid()));
    {
        auto review = PilotReview::create(folder);
        review->drain();
        EXPECT_EQ(FeedSources(nullptr, FeedSources::statusOf(review), {}).reviewStatus(), BlackBoxStatus{});
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
