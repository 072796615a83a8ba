#pragma once

#include "flightbar/FlightBarController.h"
#include "link/FlightFeed.h"
#include "link/QueryDatagrams.h"
#include "review/PilotReview.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace jovra {

// The bar's data from the application's flight feed and Pilot Review, and its one
// request back to the plug-in: an airport's details when the runways tab shows it.
class FeedSources : public FlightBarSources {
public:
    using ReviewStatus = std::function<std::optional<BlackBoxStatus>()>;
    using Send = std::function<void(const QueryDatagram&)>;

    // `review` copies the review's black box under its lock; empty without a Pilot Review.
    FeedSources(std::shared_ptr<FlightFeed> feed, ReviewStatus review, Send send)
        : feed_(std::move(feed)), review_(std::move(review)), send_(std::move(send)) {}

    // The black box of `review`'s latest summary; empty without a Pilot Review.
    static ReviewStatus statusOf(std::shared_ptr<PilotReview> review) {
        if (!review) return {};
        return [review]() -> std::optional<BlackBoxStatus> { return blackBoxStatus(review->current().blackBox); };
    }
    static BlackBoxStatus blackBoxStatus(const BlackBoxState& state) {
        switch (state.kind) {
        case BlackBoxState::Kind::finalising: return {BlackBoxStatus::Kind::finalising, state.remainingSec};
        case BlackBoxState::Kind::recorded: return {BlackBoxStatus::Kind::recorded, 0};
        case BlackBoxState::Kind::idle: break;
        }
        return {};
    }

    FlightFeed::Snapshot flightSnapshot() override { return feed_ ? feed_->snapshot() : FlightFeed::Snapshot{}; }
    std::optional<BlackBoxStatus> reviewStatus() override { return review_ ? review_() : std::nullopt; }

    // Asks at most once per airport until its detail reply is cached.
    void showAirport(const std::string& ident) {
        if (feed_ && send_ && feed_->shouldAskDetail(ident)) send_(airportQueryDatagram(ident));
    }

private:
    std::shared_ptr<FlightFeed> feed_;
    ReviewStatus review_;
    Send send_;
};

}  // namespace jovra
