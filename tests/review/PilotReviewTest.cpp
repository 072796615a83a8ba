#include "review/PilotReview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include <cerrno>

#include "sys/dispatch/MainQueue.h"
#include "tests/support/Eventually.h"
#include "review/FlightDetails.h"
#include "tests/flight/FlightScript.h"
#include "tests/flight/TempDir.h"
#include "tests/review/PilotReviewFixture.h"

namespace jovra {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The folder is the user's alone, as the XDG rules ask: no other user may read the
// flights or take the recorder's lock on them. A folder that exists keeps its mode.
TEST_F(PilotReviewTest, StartsEmptyAndCreatesItsFolderPrivate) {
    namespace fs = std::filesystem;
    const mode_t umask = ::umask(022);
    const fs::path nested = temp.path() / "share" / "JOVRA Desktop";
    auto review = PilotReview::create(folder);
    auto inNew = PilotReview::create(nested);
    fs::create_directories(temp.path() / "open");
    fs::permissions(temp.path() / "open", fs::perms(0755));
    auto inOpen = PilotReview::create(temp.path() / "open");
    review->drain();
    inNew->drain();
    inOpen->drain();
    ::umask(umask);
    EXPECT_TRUE(fs::is_directory(folder));
    for (const fs::path& made : {folder, nested, nested.parent_path(), folder / "Flights"})
        if (fs::exists(made)) EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
    EXPECT_EQ(fs::status(temp.path() / "open").permissions(), fs::perms(0755));
    const auto s = review->current();
    EXPECT_EQ(s, PilotReview::Summary{});
    EXPECT_EQ(s.flightCount, 0);
    EXPECT_FALSE(s.rating);
    EXPECT_FALSE(s.last);
    EXPECT_EQ(s.blackBox, BlackBoxState::idle());
}

TEST_F(PilotReviewTest, AFlightIngestedSampleBySampleIsStoredAndPublished) {
    storeFlights(FlightScript::cleanLanding());
    auto review = PilotReview::create(folder);
    review->drain();
    ASSERT_EQ(review->current().flightCount, 1);

    FlightScript script = FlightScript::cleanLanding();
    const auto& samples = script.samples();
    const std::size_t half = samples.size() / 2;
    ingest(*review, samples, 0, half);
    review->drain();
    EXPECT_TRUE(review->current().recording);
    EXPECT_EQ(review->current().flightCount, 1);

    ingest(*review, samples, half);
    review->drain();
    const auto s = review->current();
    EXPECT_EQ(s.flightCount, 2);
    EXPECT_FALSE(s.recording);
    EXPECT_EQ(s.blackBox, BlackBoxState::recordedState());
    ASSERT_TRUE(s.last);
    EXPECT_EQ(s.history.size(), 2u);
    EXPECT_EQ(s.history.front().id, s.last->id);
    EXPECT_EQ(s.last->aircraft, "C172");
    EXPECT_EQ(s.last->eligibility, PilotRatingEligibility::eligible);
    EXPECT_FALSE(s.last->interrupted);
    EXPECT_TRUE(s.rating);
    EXPECT_EQ(store().loadAll().size(), 2u);
}

TEST_F(PilotReviewTest, SalvagesTheCheckpointOfAnEarlierRunAtStart) {
    FlightScript script;
    script.departure().fly(60, 0);
    // A recorder that stops mid-flight leaves its checkpoint behind.
    {
        FlightRecorder recorder(
            store(), [] { return WallDate{}; }, FlightRecorder::defaultMakeID);
        std::filesystem::create_directories(folder);
        for (const auto& s : script.samples()) recorder.ingest(s);
    }
    ASSERT_TRUE(std::filesystem::exists(store().inProgressURL));

    auto review = PilotReview::create(folder);
    review->drain();
    const auto s = review->current();
    EXPECT_EQ(s.flightCount, 1);
    ASSERT_TRUE(s.last);
    EXPECT_TRUE(s.last->interrupted);
    EXPECT_EQ(s.last->eligibility, PilotRatingEligibility::interrupted);
}

TEST_F(PilotReviewTest, AnswersOnTheMainQueueOnceAndWithNothingForAnUnknownFlight) {
    const auto flights = storeFlights(FlightScript::cleanLanding());
    auto review = PilotReview::create(folder);
    int unknownCalls = 0, knownCalls = 0, ratingCalls = 0;
    std::optional<PilotReview::FlightDetails> known;
    const auto mainThread = std::this_thread::get_id();
    review->loadFlight(Uuid::random(), [&](std::optional<PilotReview::FlightDetails> d) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        EXPECT_FALSE(d);
        ++unknownCalls;
    });
    review->loadFlight(flights.at(0).id, [&](std::optional<PilotReview::FlightDetails> d) {
        known = std::move(d);
        ++knownCalls;
    });
    review->loadRating([&](std::optional<PilotRatingOverview> o) {
        EXPECT_TRUE(o);
        ++ratingCalls;
    });
    EXPECT_EQ(unknownCalls + knownCalls + ratingCalls, 0);  // never before the main queue runs
    runMainUntil([&] { return unknownCalls + knownCalls + ratingCalls == 3; });
    main->runPending();
    EXPECT_EQ(unknownCalls, 1);
    EXPECT_EQ(knownCalls, 1);
    EXPECT_EQ(ratingCalls, 1);
    ASSERT_TRUE(known);
    EXPECT_EQ(known->record.id, flights.at(0).id);
}

TEST_F(PilotReviewTest, AReleasedReviewAnswersWithNothing) {
    storeFlights(FlightScript::cleanLanding());
    auto review = PilotReview::create(folder);
    review->drain();
    const Uuid id = review->current().last->id;
    std::promise<void> gate;
    review->queue().async([g = gate.get_future().share()] { g.wait(); });
    int calls = 0;
    review->loadFlight(id, [&](std::optional<PilotReview::FlightDetails> d) {
        EXPECT_FALSE(d);
        ++calls;
    });
    review->loadRating([&](std::optional<PilotRatingOverview> o) {
        EXPECT_FALSE(o);
        ++calls;
    });
    review->ingest(FlightScript::cleanLanding().samples().front());
    std::thread opener([&, weak = std::weak_ptr<PilotReview>(review)] {
        while (!weak.expired()) std::this_thread::yield();
        gate.set_value();
    });
    review.reset();
    opener.join();
    main->runPending();
    EXPECT_EQ(calls, 2);
}

TEST_F(PilotReviewTest, AFloodOfSamplesIsBoundedAndQuitKeepsWhatWasRecorded) {
    auto review = PilotReview::create(folder);
    review->drain();
    FlightScript script;
    script.departure();
    const auto& samples = script.samples();
    // The queue is held while more samples arrive than it may keep waiting.
    std::promise<void> gate;
    review->queue().async([g = gate.get_future().share()] { g.wait(); });
    const std::size_t offered = PilotReview::kMaxPendingSamples + 500;
    ASSERT_GT(samples.size(), offered);
    for (std::size_t i = 0; i < offered; ++i) review->ingest(samples[i]);
    EXPECT_EQ(review->droppedSamples(), 500);
    gate.set_value();
    review->drain();
    // Quit: the checkpoint holds the flight up to the last sample taken, though
    // neither ten seconds of sim time nor an event asked for one since the takeoff.
    const std::size_t last = PilotReview::kMaxPendingSamples - 1;
    const double lastTime = *samples[last].state.simTimeSec;
    ASSERT_TRUE(review->current().recording);
    auto checkpoint = store().load(store().inProgressURL);
    ASSERT_TRUE(std::holds_alternative<FlightRecord>(checkpoint));
    EXPECT_EQ(std::get<FlightRecord>(checkpoint).track.back().simTimeSec, std::floor(lastTime));
}

TEST_F(PilotReviewTest, ReadersSeeWholeSummariesWhileSamplesArrive) {
    auto review = PilotReview::create(folder);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop) {
            const auto s = review->current();
            // A refresh replaces the whole value: count and history always agree.
            EXPECT_EQ(s.flightCount, std::int64_t(s.history.size()));
            ++reads;
        }
    });
    const FlightScript flight = FlightScript::cleanLanding();
    ingest(*review, flight.samples());
    review->drain();
    stop = true;
    reader.join();
    EXPECT_EQ(review->current().flightCount, 1);
    EXPECT_GT(reads.load(), 0);
}

// Where no lock can be had at all, no other instance is kept from recording by one
// either: the review records as if it held it and keeps the link. A folder that cannot
// be written keeps the flights in memory, says so once, and they are stored once it can
// be written; the lock is taken then too.
TEST_F(PilotReviewTest, AFolderThatCannotBeWrittenKeepsItsFlightsUntilItCan) {
    std::ofstream(temp.path() / "file") << "x";
    const auto blocked = temp.path() / "file" / "JOVRA Desktop";
    testing::internal::CaptureStderr();
    auto review = PilotReview::create(blocked);
    std::mutex heardLock;
    std::vector<PilotReview::StorageProblem> heard;
    review->setStorageProblemHandler([&](const PilotReview::StorageProblem& p) {
        std::lock_guard guard(heardLock);
        heard.push_back(p);
    });
    const FlightScript flight = FlightScript::cleanLanding();
    ingest(*review, flight.samples());
    review->recordWhenFree();
    settle(*review);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot create the flight folder"), std::string::npos) << err;
    EXPECT_EQ(err.find("cannot create the flight folder"), err.rfind("cannot create the flight folder"));
    // No checkpoint can stand where the folder is missing: none is said to be moved aside.
    EXPECT_EQ(err.find("could not be moved aside"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot lock the flight folder " + blocked.string() +
                       " (Not a directory); this one records flights without the lock"),
              std::string::npos)
        << err;
    EXPECT_TRUE(review->recordsFlights());
    EXPECT_FALSE(review->leavesLinkToAnother());
    ASSERT_EQ(review->unstoredFlights().size(), 1u);  // Quit asks about it
    {
        // The lock file could not be made beside the checkpoint; the finished flight then
        // could not be stored either.
        using Kind = PilotReview::StorageProblem::Kind;
        std::lock_guard guard(heardLock);
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].kind, Kind::cannotCheckpoint);
        EXPECT_EQ(heard[1].kind, Kind::cannotSave);
        for (const auto& p : heard) EXPECT_EQ(p.error, std::errc::not_a_directory);
        heard.clear();
    }

    // Once the folder can be made, the lock is this review's and the flight is stored.
    std::filesystem::remove(temp.path() / "file");
    std::filesystem::create_directories(blocked);
    testing::internal::CaptureStderr();
    review->recordWhenFree();
    review->retryUnstored();
    settle(*review);
    const std::string later = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(review->recordsFlights());
    EXPECT_TRUE(review->unstoredFlights().empty());
    EXPECT_EQ(review->current().flightCount, 1);
    EXPECT_EQ(FlightStore::inSupportFolder(blocked).loadAll().size(), 1u);
    EXPECT_NE(later.find("the flight folder " + blocked.string() + " can be locked now"), std::string::npos) << later;
    EXPECT_EQ(later.find("no other process"), std::string::npos) << later;
    std::lock_guard guard(heardLock);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard.front().kind, PilotReview::StorageProblem::Kind::saved);
}

// Where checkpoints cannot be written but flights can be stored, the notice says what
// fails, the checkpoint of the flight in the air, never that flights cannot be saved.
TEST_F(PilotReviewTest, ACheckpointThatCannotBeWrittenIsToldApartFromFlightsNotSaved) {
    auto review = PilotReview::create(folder);
    std::mutex heardLock;
    std::vector<PilotReview::StorageProblem> heard;
    review->setStorageProblemHandler([&](const PilotReview::StorageProblem& p) {
        std::lock_guard guard(heardLock);
        heard.push_back(p);
    });
    review->drain();
    std::filesystem::create_directories(store().inProgressURL / "in the way");
    ingest(*review, FlightScript::cleanLanding().samples());
    review->drain();
    EXPECT_EQ(review->current().flightCount, 1);
    std::lock_guard guard(heardLock);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, PilotReview::StorageProblem::Kind::cannotCheckpoint);
    EXPECT_EQ(heard[0].error, std::errc::is_a_directory);
}

// A file system without locks (flock failing with ENOLCK, as on some network file
// systems) records every flight, keeps the link and bothers the user with nothing.
TEST_F(PilotReviewTest, AFolderWithoutLocksRecordsEveryFlight) {
    testing::internal::CaptureStderr();
    auto review = PilotReview::create(folder, [](int) {
        errno = ENOLCK;
        return -1;
    });
    std::atomic<int> problems{0};
    review->setStorageProblemHandler([&](const PilotReview::StorageProblem&) { ++problems; });
    ingest(*review, FlightScript::cleanLanding().samples());
    review->recordWhenFree();
    review->drain();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot lock the flight folder " + folder.string() + " (" +
                       std::make_error_code(std::errc::no_lock_available).message() +
                       "); this one records flights without the lock"),
              std::string::npos)
        << err;
    EXPECT_TRUE(review->recordsFlights());
    EXPECT_FALSE(review->leavesLinkToAnother());
    EXPECT_EQ(review->current().flightCount, 1);
    EXPECT_EQ(store().loadAll().size(), 1u);
    EXPECT_EQ(problems, 0);
}

// Two reviews on one folder, as two processes of the same user: the second records
// nothing while the first does, takes over once the first is gone (its last flight
// first), and says so. It leaves the link to the first from the moment it starts,
// before it has tried the lock, until it takes over.
TEST_F(PilotReviewTest, ASecondReviewRecordsOnceTheFolderComesFree) {
    FlightScript departure;
    departure.departure().fly(60, 0);
    auto first = PilotReview::create(folder);
    ingest(*first, departure.samples());
    first->drain();
    ASSERT_TRUE(first->recordsFlights());
    EXPECT_FALSE(first->leavesLinkToAnother());
    ASSERT_TRUE(std::filesystem::exists(store().inProgressURL));

    testing::internal::CaptureStderr();
    auto second = PilotReview::create(folder);
    EXPECT_TRUE(second->leavesLinkToAnother());
    std::mutex heardLock;
    std::vector<PilotReview::StorageProblem::Kind> heard;
    second->setStorageProblemHandler([&](const PilotReview::StorageProblem& p) {
        std::lock_guard guard(heardLock);
        heard.push_back(p.kind);
    });
    second->recordWhenFree();
    const FlightScript landing = FlightScript::cleanLanding();
    ingest(*second, landing.samples());
    second->drain();
    EXPECT_FALSE(second->recordsFlights());
    EXPECT_TRUE(second->leavesLinkToAnother());
    EXPECT_TRUE(store().loadAll().empty());

    // A try that cannot tell, the folder gone for a moment, leaves the link with the first.
    const auto moved = temp.path() / "moved";
    std::filesystem::rename(folder, moved);
    second->recordWhenFree();
    second->drain();
    std::filesystem::rename(moved, folder);
    EXPECT_TRUE(second->leavesLinkToAnother());

    first.reset();
    second->recordWhenFree();
    second->drain();
    EXPECT_TRUE(second->recordsFlights());
    EXPECT_FALSE(second->leavesLinkToAnother());
    EXPECT_EQ(second->current().flightCount, 1);  // the first one's flight, salvaged
    ingest(*second, landing.samples());
    second->drain();
    EXPECT_EQ(second->current().flightCount, 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("this one does now"), std::string::npos) << err;
    std::lock_guard guard(heardLock);
    using Kind = PilotReview::StorageProblem::Kind;
    EXPECT_EQ(heard, (std::vector<Kind>{Kind::folderInUse, Kind::tookOver}));
}

TEST(PilotReviewSummary, NewestFlightAndItsFigures) {
    auto flights = recordFlights(FlightScript::cleanLanding().samples());
    ASSERT_EQ(flights.size(), 1u);
    FlightRecord a = flights[0];
    FlightRecord b = a;
    b.id = Uuid::random();
    b.aircraftICAO = "";
    a.aircraftICAO = "  ";
    // Equal starts: the first in the store's list wins.
    auto s = PilotReview::summarise({b, a}, RatingConfiguration{});
    ASSERT_TRUE(s.last);
    EXPECT_EQ(s.last->id, b.id);
    EXPECT_EQ(s.last->aircraft, std::nullopt);
    s = PilotReview::summarise({a, b}, RatingConfiguration{});
    EXPECT_EQ(s.last->aircraft, "  ");
    // A later start wins wherever it is listed.
    b.startedAt += std::chrono::hours(1);
    s = PilotReview::summarise({a, b}, RatingConfiguration{});
    EXPECT_EQ(s.last->id, b.id);
    EXPECT_EQ(s.flightCount, 2);
    EXPECT_TRUE(s.last->touchdownVsFpm);
    EXPECT_TRUE(s.last->durationMinutes);
    EXPECT_TRUE(s.last->distanceNM);
}

TEST(PilotReviewSummary, UnscoredFlightsGiveALastFlightButNoRating) {
    FlightRecord record;
    record.id = Uuid::random();
    record.interrupted = true;
    record.summary.simDurationSec = 300;
    const auto s = PilotReview::summarise({record}, RatingConfiguration{});
    EXPECT_FALSE(s.rating);
    ASSERT_TRUE(s.last);
    EXPECT_EQ(s.last->eligibility, PilotRatingEligibility::interrupted);
    EXPECT_EQ(s.last->durationMinutes, 5);
    EXPECT_FALSE(s.last->distanceNM);
}

TEST(PilotReviewSummary, EqualityTreatsNaNAsItself) {
    PilotReview::Summary a;
    a.flightCount = 1;
    a.last = PilotReview::Summary::LastFlight{};
    a.last->distanceNM = kNaN;
    a.last->touchdownVsFpm = kNaN;
    FlightHistoryItem item{};
    item.simDurationSec = kNaN;
    item.touchdownVsFpm = kNaN;
    a.history.push_back(item);
    const auto b = a;
    EXPECT_EQ(a, b);
    auto c = a;
    c.last->distanceNM = 1.0;
    EXPECT_NE(a, c);
    c = a;
    c.history[0].simDurationSec = 60;
    EXPECT_NE(a, c);
    c = a;
    c.blackBox = BlackBoxState::finalising(12);
    EXPECT_NE(a, c);
}

TEST(PilotReviewFigures, WholeMinutes) {
    const std::pair<double, std::optional<std::int64_t>> cases[] = {
        {0, std::nullopt},
        {-5, std::nullopt},
        {kNaN, std::nullopt},
        {INFINITY, std::nullopt},
        {29, 0},
        {30, 1},
        {89, 1},
        {90, 2},
        {3600, 60},
        {1e300, std::nullopt},
    };
    for (const auto& [seconds, minutes] : cases) EXPECT_EQ(wholeMinutes(seconds), minutes) << seconds;
}

TEST(PilotReviewFigures, TrackDistance) {
    auto at = [](double lat, double lon) {
        TrackSample s;
        s.lat = lat;
        s.lon = lon;
        return s;
    };
    EXPECT_EQ(trackDistanceNM({}), std::nullopt);
    EXPECT_EQ(trackDistanceNM({at(1, 1)}), std::nullopt);
    EXPECT_EQ(trackDistanceNM({at(1, 1), at(1, 1)}), 0.0);
    EXPECT_NEAR(*trackDistanceNM({at(10, 5), at(10 + 1.0 / 60, 5)}), 1.0007, 1e-4);
    // A NaN latitude takes out both segments it touches, and nothing else.
    const auto withHole = trackDistanceNM({at(0, 0), at(kNaN, 0), at(0, 0), at(1.0 / 60, 0)});
    EXPECT_NEAR(*withHole, 1.0007, 1e-4);
    EXPECT_EQ(trackDistanceNM({at(kNaN, 0), at(1, 1)}), 0.0);
    // Antipodes stay finite: the haversine term is kept within 0...1.
    const auto far = trackDistanceNM({at(0, 0), at(0, 180), at(0, 0)});
    ASSERT_TRUE(far);
    EXPECT_TRUE(std::isfinite(*far));
}

}  // namespace
}  // namespace jovra
