// The application's stored flights under damage and crashes: a folder holding
// everything years of use can leave behind, and a kill just after touchdown.
#include <sys/stat.h>

#include <random>

#include "AppProcessFixture.h"

namespace jovra {
namespace {

using Kind = FlightEventSnapshot::Kind;

// What a file or folder is, to the byte (or, for a sparse giant, its size and the
// blocks it takes), so that any change shows.
std::string fingerprint(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "missing";
    if (S_ISDIR(info.st_mode)) return "folder";
    if (info.st_size > (1 << 20))
        return "size " + std::to_string(info.st_size) + " blocks " + std::to_string(info.st_blocks);
    return "bytes " + readFile(path);
}

class AppStoredData : public AppProcess {};

TEST_F(AppStoredData, ADamagedFlightsFolderIsLeftAsItWasAndANewCircuitIsStored) {
    const std::string minimal = readFile(fs::path(JOVRA_FIXTURES_DIR) / "flight/minimal.json");
    const auto earlier = store.load(fs::path(JOVRA_FIXTURES_DIR) / "flight/minimal.json");
    ASSERT_TRUE(std::holds_alternative<FlightRecord>(earlier));
    std::string noise(4096, '\0');
    std::mt19937 random(18);
    for (char& c : noise) c = char(random());

    fs::create_directories(store.directory);
    const std::map<fs::path, std::string> files = {
        {store.fileFor(std::get<FlightRecord>(earlier).id), minimal},
        {store.directory / "truncated.json", minimal.substr(0, minimal.size() / 2)},
        {store.directory / "newer.json", readFile(fs::path(JOVRA_FIXTURES_DIR) / "flight/schema2.json")},
        {store.directory / "random.json", noise},
        {store.directory / "empty.json", ""},
        {store.directory / "notes.txt", "Flights I still mean to fly.\n"},
    };
    for (const auto& [path, bytes] : files) std::ofstream(path, std::ios::binary) << bytes;
    const fs::path huge = store.directory / "X.json";
    std::ofstream(huge, std::ios::binary) << "{\"schemaVersion\":1,";
    fs::resize_file(huge, 64ull << 30);  // sparse: 64 GiB that take no disk
    fs::create_directories(store.directory / "x.json");
    const std::string checkpoint = minimal.substr(0, minimal.size() / 3);
    std::ofstream(store.inProgressURL, std::ios::binary) << checkpoint;

    std::map<fs::path, std::string> before;
    for (const auto& entry : fs::directory_iterator(store.directory)) before[entry.path()] = fingerprint(entry.path());
    ASSERT_EQ(before.size(), 8u);

    const double seconds = prepare(circuit());
    startLink();
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    flyFast(seconds);
    ASSERT_TRUE(appRunning());
    ASSERT_TRUE(awaitCompletedFlight()) << "no flight stored";
    quit();
    expectCircuitStored(store, 1);

    // Every file keeps its bytes; the folder holds only the new flight besides.
    std::size_t added = 0;
    for (const auto& entry : fs::directory_iterator(store.directory)) {
        const auto old = before.find(entry.path());
        if (old == before.end()) {
            ++added;
            continue;
        }
        EXPECT_EQ(fingerprint(entry.path()), old->second) << entry.path();
    }
    for (const auto& [path, print] : before) EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    EXPECT_EQ(added, 1u);
    // The checkpoint it could not read is kept, moved aside, and the log says where.
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(store.inProgressURL.parent_path()))
        if (entry.path().filename().string().rfind("flight-in-progress.json.unreadable-", 0) == 0)
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), checkpoint);
    EXPECT_NE(readFile(logFile(1)).find(kept[0].string()), std::string::npos);
}

TEST_F(AppStoredData, AKillThreeSecondsAfterTouchdownKeepsTheTouchdown) {
    constexpr double touchdown = 350.1;  // the circuit's first ground contact
    prepare(circuit());
    startLink();
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    flyFast(340);
    // The last seconds of the approach and the touchdown as the pilot flies them.
    for (auto next = std::chrono::steady_clock::now(); simTime() < touchdown + 3 && !HasFatalFailure();) {
        runLine("frames 1 0.0166667");
        std::this_thread::sleep_until(next += std::chrono::microseconds(16'667));
    }
    // On a busy machine the application may be behind the simulator: the kill comes
    // once it has seen the touchdown.
    ASSERT_TRUE(test::eventually([&] { return logSays(1, ": touchdown at sim time"); })) << "no touchdown logged";
    kill(SIGKILL);

    const auto flight = restartAndLoadSalvagedFlight();
    ASSERT_TRUE(flight);
    EXPECT_TRUE(hasEvent(*flight, Kind::touchdown));
    ASSERT_TRUE(flight->summary.touchdownVsFpm.has_value());
    EXPECT_LT(*flight->summary.touchdownVsFpm, 0);
}

// A kill cut off a write in the flights folder after or while it wrote the whole flight:
// the next start stores the whole one and removes the half-written one.
TEST_F(AppStoredData, AFlightLeftInAWritesTemporaryFileIsStoredAtTheNextStart) {
    const std::string minimal = readFile(fs::path(JOVRA_FIXTURES_DIR) / "flight/minimal.json");
    const auto loaded = store.load(fs::path(JOVRA_FIXTURES_DIR) / "flight/minimal.json");
    ASSERT_TRUE(std::holds_alternative<FlightRecord>(loaded));
    const FlightRecord& flight = std::get<FlightRecord>(loaded);
    fs::create_directories(store.directory);
    const fs::path whole = store.directory / ("." + flight.id.text() + ".json.tmp-Ab12Cd");
    const fs::path half = store.directory / ".00000000-0000-4000-8000-000000000099.json.tmp-xY34zW";
    std::ofstream(whole, std::ios::binary) << minimal;
    std::ofstream(half, std::ios::binary) << minimal.substr(0, minimal.size() / 2);

    prepare(circuit());
    startLink();
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(realTime(patience(), [&] { return !fs::exists(whole) && !fs::exists(half); }))
        << "left where they were";
    quit();
    const auto stored = store.loadAll();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], flight);
}

}  // namespace
}  // namespace jovra
