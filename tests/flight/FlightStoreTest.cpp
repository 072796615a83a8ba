/*
 * Runs FlightStore against real files in a fresh temporary folder and checks both what it returns
 * and what it leaves on disk. Most tests build small flight records, put them in place through the
 * store or as raw text under chosen names, then read them back singly or as a list. The raw writes
 * stand for what the store itself would not produce: damaged text, other schema versions,
 * oversized files and half-finished temporary files. Directory listings are compared in full where
 * a stray or lost file matters. The last test also changes the thread's file-system user, so that
 * an unreadable file stays closed even to root.
 */
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "TempDir.h"
#include "flight/FileContents.h"
#include "flight/FlightRecordJson.h"
#include "flight/FlightRecorder.h"
#include "flight/FlightStore.h"
#include "scoring/FlightRatingEvaluation.h"
#include "scoring/RatingConfiguration.h"
#include "tests/flight/FlightScript.h"

namespace {

using namespace jovra;

namespace fs = std::filesystem;
using namespace std::chrono;
using StoreError = FlightStore::StoreError;

// Reads in binary so the bytes arrive unchanged. A fixture that cannot be opened gives an empty
// string, not an error.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(JOVRA_FIXTURES_DIR) + "/flight/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Makes missing parent folders first and replaces any file already there. The stream is a
// temporary, so it is flushed and closed when the statement ends, and the caller can read or
// resize the file at once.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sets just the id and the two start times, leaving the rest at its defaults. Minute 10 gives ten
// past midnight UTC and a simulator start of 600 seconds. The id must be well-formed, as the parse
// result is dereferenced unchecked.
FlightRecord record(const std::string& id, int startMinute) {
    FlightRecord r;
    r.id = *Uuid::parse(id);
    r.startedAt = sys_days{2026y / 3 / 14} + minutes{startMinute};
    r.simStartSec = startMinute * 60.0;
    return r;
}

// Keeps the order of the records, so comparing the result also checks how the list was sorted.
std::vector<std::string> ids(const std::vector<FlightRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.id.text());
    return out;
}

// GoogleTest builds a new fixture for each test, so no test sees another's files. `temp` has to
// stay declared before `store`: members are initialised in declaration order, and the store's path
// is taken from it.
class FlightStoreTest : public ::testing::Test {
protected:
    TempDir temp;
    FlightStore store = FlightStore::inSupportFolder(temp.path() / "JOVRA Desktop");
};

TEST_F(FlightStoreTest, LocationsLieInTheSupportFolder) {
    EXPECT_EQ(store.directory, temp.path() / "JOVRA Desktop" / "Flights");
    // The checkpoint lies beside the flights folder, not in it, which is why listing the flights
    // does not pick it up.
    EXPECT_EQ(store.inProgressURL, temp.path() / "JOVRA Desktop" / "flight-in-progress.json");
}

TEST_F(FlightStoreTest, SaveCreatesTheFolderReplacesByIdAndLeavesNoTemporaryFile) {
    // Asked before anything was saved: a store without flights is an empty list, not an error.
    EXPECT_TRUE(store.loadAll().empty());
    FlightRecord r = record("00000000-0000-4000-8000-000000000001", 10);
    // A save returns something that converts to true on failure, so false means success here and
    // in the tests below.
    ASSERT_FALSE(store.save(r));
    r.aircraftTail = "D-EJVR";
    ASSERT_FALSE(store.save(r));
    // The listing takes in hidden names too, so a temporary file left behind by either save would
    // show up as a second entry.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(store.directory)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"00000000-0000-4000-8000-000000000001.json"});
    const auto loaded = store.load(store.fileFor(r.id));
    ASSERT_TRUE(std::holds_alternative<FlightRecord>(loaded));
    EXPECT_EQ(std::get<FlightRecord>(loaded), r);
}

TEST_F(FlightStoreTest, SaveFailsWhenTheFolderCannotBeMade) {
    // A regular file standing at the folder's path makes creating the folder fail even for root,
    // which a permission bit would not.
    writeText(temp.path() / "JOVRA Desktop" / "Flights", "a file where the folder should be");
    EXPECT_TRUE(store.save(record("00000000-0000-4000-8000-000000000001", 10)));
}

TEST_F(FlightStoreTest, LoadAllReadsOnlyValidVersionOneJsonFilesNewestFirst) {
    const FlightRecord older = record("00000000-0000-4000-8000-00000000000A", 10);
    const FlightRecord tieLow = record("00000000-0000-4000-8000-00000000000B", 20);
    const FlightRecord tieHigh = record("F0000000-0000-4000-8000-00000000000C", 20);
    const FlightRecord newest = record("00000000-0000-4000-8000-00000000000D", 30);
    // Saved in an order that is neither oldest nor newest first, so the expected order has to come
    // from sorting.
    for (const auto* r : {&tieLow, &older, &newest, &tieHigh}) ASSERT_FALSE(store.save(*r));
    // A copy of a checkpoint is read like any flight file.
    writeText(store.directory / "flight-in-progress.json",
              encodeFlightRecord(record("00000000-0000-4000-8000-00000000000E", 5)));
    // This record and the next start at minute 50, later than all the others, so either one would
    // head the list if its extension were accepted.
    writeText(store.directory / "UPPER.JSON", encodeFlightRecord(record("00000000-0000-4000-8000-00000000000F", 50)));
    writeText(store.directory / "notes.txt", encodeFlightRecord(record("00000000-0000-4000-8000-000000000010", 50)));
    writeText(store.directory / "schema2.json", fixture("schema2.json"));
    writeText(store.directory / "broken.json", "{\"schemaVersion\":1,");
    // A folder with a matching extension has to be passed over without ending the whole listing.
    fs::create_directories(store.directory / "folder.json");

    // Newest start first: minutes 30, 20, 20, 10, 5. The two flights at minute 20 are ordered by
    // id, the higher one first, so F0… comes before 00…0B.
    EXPECT_EQ(ids(store.loadAll()), (std::vector<std::string>{
                                        "00000000-0000-4000-8000-00000000000D",
                                        "F0000000-0000-4000-8000-00000000000C",
                                        "00000000-0000-4000-8000-00000000000B",
                                        "00000000-0000-4000-8000-00000000000A",
                                        "00000000-0000-4000-8000-00000000000E",
                                    }));
}

TEST_F(FlightStoreTest, LoadAllOnManyThreadsGivesTheListOfOneThread) {
    // More files than threads, of unequal sizes, with equal starts and files to skip
    // among them; the whole record is compared, not only the order.
    for (int n = 0; n < 60; ++n) {
        // Room for the 36 characters of a UUID and the terminating zero. The first group scatters
        // the ids: n = 1 gives 0000002F and n = 2 gives 0000001E, so id order differs from the
        // order of writing. The last group is n itself, which keeps ids unique.
        char id[37];
        std::snprintf(id, sizeof id, "%08X-0000-4000-8000-%012d", (n * 7919) % 64, n);
        // Sixty flights share seven start minutes, so eight or nine tie on each and the id has to
        // decide between them.
        FlightRecord r = record(id, n % 7);
        // Track lengths cycle through 0, 300, 600, 900 and 1200 points, so threads finish their
        // files at different times.
        for (int i = 0; i < (n % 5) * 300; ++i) {
            TrackSample s;
            s.simTimeSec = r.simStartSec + i;
            s.altFt = 1000 + n + i;
            r.track.push_back(s);
        }
        r.summary.trackSampleCount = static_cast<std::int64_t>(r.track.size());
        ASSERT_FALSE(store.save(r));
        // Multiples of 9 add seven broken files and multiples of 13 add five of a later version,
        // making 72 files of which 60 can be loaded.
        if (n % 9 == 0) writeText(store.directory / ("broken-" + std::to_string(n) + ".json"), "{\"schemaVersion\":1,");
        if (n % 13 == 0) writeText(store.directory / ("later-" + std::to_string(n) + ".json"), fixture("schema2.json"));
    }
    // The single-threaded list is the yardstick. Its size is checked first, since two lists
    // lacking the same flights would also compare equal.
    const auto alone = store.loadAll(1);
    ASSERT_EQ(alone.size(), 60u);
    EXPECT_EQ(store.loadAll(), alone);
    // The last count, 100, exceeds the number of files, so some threads could have nothing to do.
    for (unsigned threads : {2u, 3u, FlightStore::kMaxLoadThreads, 100u}) EXPECT_EQ(store.loadAll(threads), alone);
    // Nothing to read, on any number of threads.
    fs::remove_all(store.directory);
    EXPECT_TRUE(store.loadAll().empty());
    // The call above met a missing folder; the next one meets a folder that exists but is empty.
    fs::create_directories(store.directory);
    EXPECT_TRUE(store.loadAll().empty());
}

TEST_F(FlightStoreTest, LoadTellsOtherVersionsFromDamagedFiles) {
    // A later version is reported with its number, so `schemaVersion` must be a usable integer.
    // The string "2" is not a number and 1e300 fits no integer type, so both count as damage, as
    // does a version 1 file whose content is refused.
    const struct {
        const char* name;
        std::string content;
        StoreError expected;
    } cases[] = {
        {"schema2.json", fixture("schema2.json"), StoreError::unsupportedSchema(2)},
        {"schema2-other.json", fixture("schema2-other-format.json"), StoreError::unsupportedSchema(2)},
        {"missing-started.json", fixture("missing-startedAt.json"), StoreError::unreadable()},
        {"landing.json", fixture("kind-landing.json"), StoreError::unreadable()},
        {"text.json", "not json at all", StoreError::unreadable()},
        {"version-text.json", "{\"schemaVersion\":\"2\"}", StoreError::unreadable()},
        {"version-absurd.json", "{\"schemaVersion\":1e300}", StoreError::unreadable()},
        {"empty.json", "", StoreError::unreadable()},
    };
    for (const auto& c : cases) {
        writeText(temp.path() / c.name, c.content);
        const auto result = store.load(temp.path() / c.name);
        ASSERT_TRUE(std::holds_alternative<StoreError>(result)) << c.name;
        EXPECT_EQ(std::get<StoreError>(result), c.expected) << c.name;
    }
    // A file that does not exist gives the same error as a damaged one.
    EXPECT_EQ(std::get<StoreError>(store.load(temp.path() / "missing.json")), StoreError::unreadable());
}

TEST_F(FlightStoreTest, UnknownNumbersBeyondAnyRangeAreSkipped) {
    // Numbers no type holds, under keys a later version might write: at the top level,
    // in a track point and nested in an unknown value.
    const std::string big(400, '7');
    // A double ends near 1.8e308, so 1e309 and -2e308 overflow it. The 400-digit integer does too,
    // and e-5 takes only five digits off the nested one. The trailing comma lets the text be
    // inserted straight before an existing key.
    const std::string extras = "\"future\":1e309,\"futureLow\":-2e308,\"futureCount\":" + big +
                               ",\"futureList\":[1e309,{\"n\":-" + big + "e-5}],";
    // Inserts the extras before the first match at or after `from`. The JSON is taken by value, so
    // the caller's string changes only where the result is assigned back.
    const auto withExtras = [&](std::string json, std::string_view before, std::size_t from = 0) {
        const auto at = json.find(before, from);
        EXPECT_NE(at, std::string::npos) << before;
        return json.insert(at, extras);
    };

    const auto flights = recordFlights(FlightScript::cleanLanding().samples());
    ASSERT_EQ(flights.size(), 1u);
    const FlightRecord& flight = flights[0];
    ASSERT_FALSE(store.save(flight));
    std::string json = encodeFlightRecord(flight);
    json = withExtras(json, "\"schemaVersion\"");
    json = withExtras(json, "\"lat\"");  // the first point: an event's sample
    // Searching from the "track" key skips the event samples, which hold "lat" as well, and lands
    // in the first track point.
    json = withExtras(json, "\"lat\"", json.find("\"track\""));
    writeText(store.fileFor(flight.id), json);

    const auto loaded = store.load(store.fileFor(flight.id));
    ASSERT_TRUE(std::holds_alternative<FlightRecord>(loaded));
    // Full equality shows that skipping the unknown values cost no known field around them.
    EXPECT_EQ(std::get<FlightRecord>(loaded), flight);
    const auto all = store.loadAll();
    ASSERT_EQ(all.size(), 1u);
    const auto scored = FlightRatingEvaluation::evaluate(all[0], RatingConfiguration{});
    // Without this check, two evaluations that both gave no scores would compare equal below.
    ASSERT_TRUE(scored.scores);
    EXPECT_EQ(scored.scores, FlightRatingEvaluation::evaluate(flight, RatingConfiguration{}).scores);

    // The checkpoint is read the same way.
    writeText(store.inProgressURL, json);
    EXPECT_TRUE(std::holds_alternative<FlightRecord>(store.load(store.inProgressURL)));

    // A later version with such keys is told apart from damage, whatever else it holds.
    const fs::path later = temp.path() / "later.json";
    // The extras stand before the version in two of the texts, so the reader has to get past such
    // numbers before it knows which version it is reading.
    for (const std::string& v2 : {withExtras(fixture("schema2.json"), "\"schemaVersion\""),
                                  withExtras(fixture("schema2-other-format.json"), "\"schemaVersion\""),
                                  withExtras(fixture("schema2-other-format.json"), "\"uuid\"")}) {
        writeText(later, v2);
        const auto result = store.load(later);
        ASSERT_TRUE(std::holds_alternative<StoreError>(result)) << v2;
        EXPECT_EQ(std::get<StoreError>(result), StoreError::unsupportedSchema(2)) << v2;
    }
}

TEST_F(FlightStoreTest, AFileLargerThanAnyFlightIsSkippedUntouched) {
    // Sparse: a size no memory holds, without taking the disk.
    const struct {
        const char* name;
        // One byte past the bound tests the limit itself; 64 shifted by 30 bits is 64 GiB, which
        // would exhaust memory if a buffer were sized from it.
        std::uintmax_t size;
    } cases[] = {{"over-the-bound.json", kMaxFlightFileBytes + 1}, {"huge.json", 64ull << 30}};
    const FlightRecord good = record("00000000-0000-4000-8000-000000000001", 10);
    ASSERT_FALSE(store.save(good));
    for (const auto& c : cases) {
        const fs::path file = store.directory / c.name;
        // The text starts like a version 1 flight, and resizing extends it with zero bytes that
        // file systems with sparse files need not store.
        std::ofstream(file, std::ios::binary) << "{\"schemaVersion\":1,";
        fs::resize_file(file, c.size);
        EXPECT_FALSE(readWholeFile(file)) << c.name;
        EXPECT_EQ(std::get<StoreError>(store.load(file)), StoreError::unreadable()) << c.name;
        // The good flight must still be listed. In the second round both oversized files lie
        // beside it.
        EXPECT_EQ(ids(store.loadAll()), std::vector<std::string>{good.id.text()}) << c.name;
        // An unchanged size shows the file was neither cut short nor removed.
        EXPECT_EQ(fs::file_size(file), c.size) << c.name;
    }
    // At the bound it is still read.
    const fs::path edge = temp.path() / "edge.json";
    std::ofstream(edge, std::ios::binary) << "x";
    fs::resize_file(edge, 1000);
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999.
    EXPECT_EQ(readWholeFile(edge, 1000)->size(), 1000u);
    EXPECT_FALSE(readWholeFile(edge, 999));
}

TEST_F(FlightStoreTest, AReusedBufferHoldsOnlyTheFileAndBlanksAfterIt) {
    const fs::path file = temp.path() / "short.json";
    writeText(file, "{\"a\":1}");
    std::string buffer(4096, 'x');  // what a longer file left behind
    // The returned size counts the file's 7 bytes without the 16 blanks asked for, while the
    // buffer shrinks from 4096 to 23 characters, so none of the old x's remain.
    const auto size = readWholeFile(file, buffer, 16);
    ASSERT_EQ(size, 7u);
    EXPECT_EQ(buffer, "{\"a\":1}" + std::string(16, ' '));
    // The last argument is the size limit, and 6 is one less than the file holds.
    EXPECT_FALSE(readWholeFile(file, buffer, 16, 6));
    EXPECT_FALSE(readWholeFile(temp.path() / "missing.json", buffer, 16));
}

TEST_F(FlightStoreTest, CheckpointIsWrittenBesideTheFlightsAndRemovedQuietly) {
    fs::create_directories(store.inProgressURL.parent_path());
    const FlightRecord r = record("00000000-0000-4000-8000-000000000001", 10);
    ASSERT_FALSE(store.writeInProgress(r));
    const auto loaded = store.load(store.inProgressURL);
    ASSERT_TRUE(std::holds_alternative<FlightRecord>(loaded));
    EXPECT_EQ(std::get<FlightRecord>(loaded), r);
    // A checkpoint on disk does not count as a stored flight.
    EXPECT_TRUE(store.loadAll().empty());
    store.removeInProgress();
    EXPECT_FALSE(fs::exists(store.inProgressURL));
    store.removeInProgress();  // nothing there: no complaint
}

// What a write cut off by a kill leaves in the flights folder, read at the next start.
TEST_F(FlightStoreTest, LeftoverWritesAreStoredWhenWholeAndNewAndOtherwiseRemovedOrSetAside) {
    // Builds flight n with id and start minute both from n, the given events all at the start
    // time, and one track point. Different n therefore never share an id.
    const auto flight = [](int n, std::initializer_list<FlightEventSnapshot::Kind> kinds) {
        char id[37];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
        FlightRecord r = record(id, n);
        for (const auto kind : kinds) r.events.push_back({kind, r.simStartSec, {}, std::nullopt, std::nullopt});
        TrackSample point;
        point.simTimeSec = r.simStartSec;
        r.track.push_back(point);
        return r;
    };
    using Kind = FlightEventSnapshot::Kind;
    // The temporary name a write uses: a leading dot, the final file name, then ".tmp-" and a
    // suffix, which has six characters in the names the store is expected to handle.
    const auto leftover = [&](const FlightRecord& r, const std::string& suffix) {
        return store.directory / ("." + r.id.text() + ".json.tmp-" + suffix);
    };
    const FlightRecord unstored = flight(1, {Kind::takeoff, Kind::touchdown});
    const FlightRecord halfWritten = flight(2, {Kind::takeoff});
    const FlightRecord duplicate = flight(3, {Kind::takeoff});
    const FlightRecord completed = flight(4, {Kind::takeoff, Kind::touchdown, Kind::landingSettled, Kind::complete});
    // The same flight as `completed`, but stored with only takeoff and touchdown and marked
    // interrupted. The leftover with all four events has to replace it.
    FlightRecord salvaged = completed;
    salvaged.events.resize(2);
    salvaged.interrupted = true;
    const FlightRecord misnamed = flight(5, {Kind::takeoff});
    const FlightRecord otherSchema = flight(6, {Kind::takeoff});
    const FlightRecord damagedCopy = flight(7, {Kind::takeoff});
    ASSERT_FALSE(store.save(duplicate));
    ASSERT_FALSE(store.save(salvaged));
    // The stored file of this flight is damaged while its leftover is whole, so neither may be
    // thrown away or written over the other.
    writeText(store.fileFor(damagedCopy.id), "{\"schemaVersion\":1,");

    writeText(leftover(unstored, "aB3xYz"), encodeFlightRecord(unstored));
    const std::string half = encodeFlightRecord(halfWritten);
    // Half of the JSON can never parse, so this leftover holds no flight to keep and is expected
    // to be removed.
    writeText(leftover(halfWritten, "q1w2e3"), half.substr(0, half.size() / 2));
    writeText(leftover(duplicate, "zzzzzz"), encodeFlightRecord(duplicate));
    writeText(leftover(completed, "K9k9K9"), encodeFlightRecord(completed));
    // The name carries id 5 but the content is flight 8. Storing it under either id would be a
    // guess, so it is set aside.
    writeText(leftover(misnamed, "mmmmmm"), encodeFlightRecord(flight(8, {Kind::takeoff})));
    std::string newer = encodeFlightRecord(otherSchema);
    // The 17 characters replaced are the quoted key, the colon and the digit. The search relies on
    // the encoder writing no space after the colon.
    newer.replace(newer.find("\"schemaVersion\":1"), 17, "\"schemaVersion\":2");
    writeText(leftover(otherSchema, "vvvvvv"), newer);
    writeText(leftover(damagedCopy, "dddddd"), encodeFlightRecord(damagedCopy));
    const fs::path fifo = store.directory / ("." + flight(9, {}).id.text() + ".json.tmp-ffffff");
    // Opening a FIFO for reading normally blocks until a writer appears, so a store that opened it
    // like a file would hang the start.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Not a write's temporary file: a name set aside before, and one of another length.
    const fs::path setAsideBefore = leftover(unstored, "aB3xYz.other-id-20260314T090000Z");
    const fs::path otherName = leftover(unstored, "abc");
    writeText(setAsideBefore, encodeFlightRecord(unstored));
    writeText(otherName, encodeFlightRecord(unstored));

    // The ids returned and the records passed to the callback are collected separately, and both
    // must name the same two flights in the same order.
    std::vector<std::string> storedNow;
    std::vector<FlightRecord> told;
    for (const Uuid& id :
         store.storeLeftoverWrites(FlightRecorder::kMaxFileBytes, [&](const FlightRecord& r) { told.push_back(r); }))
        storedNow.push_back(id.text());
    EXPECT_EQ(storedNow, (std::vector<std::string>{unstored.id.text(), completed.id.text()}));
    EXPECT_EQ(told, (std::vector<FlightRecord>{unstored, completed}));

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(store.directory)) {
        // Cuts the time off set-aside names so they can be compared. The stamp must come after a
        // dot other than the leading one; an id that itself contained "-20" stands before that dot
        // and is left whole.
        std::string name = entry.path().filename();
        // Set-aside names end in the time they were set aside.
        if (const auto stamp = name.rfind("-20"); stamp != std::string::npos && name.find('.', 1) < stamp)
            name = name.substr(0, stamp);
        names.push_back(name);
    }
    // Directory order is unspecified, so both lists are sorted before they are compared.
    std::sort(names.begin(), names.end());
    const auto hidden = [&](const FlightRecord& r, const std::string& rest) {
        return "." + r.id.text() + ".json.tmp-" + rest;
    };
    // What is absent counts too: the half-written leftover is gone, and so are those of the
    // duplicate and of the two flights now stored.
    std::vector<std::string> expected = {unstored.id.text() + ".json",
                                         duplicate.id.text() + ".json",
                                         completed.id.text() + ".json",
                                         damagedCopy.id.text() + ".json",
                                         hidden(unstored, "aB3xYz.other-id"),
                                         hidden(unstored, "abc"),
                                         hidden(misnamed, "mmmmmm.other-id"),
                                         hidden(otherSchema, "vvvvvv.newer-version"),
                                         hidden(damagedCopy, "dddddd.stored-copy-unreadable"),
                                         hidden(flight(9, {}), "ffffff.not-a-file")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    // A failed load gives a default record, so the comparison below fails with a message instead
    // of an exception from `std::get`.
    const auto loaded = [&](const FlightRecord& r) {
        const auto result = store.load(store.fileFor(r.id));
        return std::holds_alternative<FlightRecord>(result) ? std::get<FlightRecord>(result) : FlightRecord{};
    };
    EXPECT_EQ(loaded(unstored), unstored);
    EXPECT_EQ(loaded(duplicate), duplicate);
    EXPECT_EQ(loaded(completed), completed);  // holds more than the copy stored before
    // The damaged file keeps its exact text although a whole copy of the flight was at hand.
    EXPECT_EQ(readWholeFile(store.fileFor(damagedCopy.id)), "{\"schemaVersion\":1,");
    // Nothing is left to do at the next start.
    EXPECT_TRUE(store.storeLeftoverWrites(FlightRecorder::kMaxFileBytes).empty());
}

// Reads on this thread as another user would, to whom a file of mode 000 is closed even
// where the tests run as root.
class AsAnotherUser {
public:
    // Only root needs the switch, as mode 000 already stops an ordinary user; -1 records that
    // nothing was changed. On Linux, leaving file-system user 0 also drops the capabilities that
    // let root bypass file permissions.
    AsAnotherUser() : before_(::geteuid() == 0 ? ::setfsuid(kNobody) : -1) {}
    ~AsAnotherUser() {
        // The file-system user belongs to the calling thread, so the object has to be destroyed on
        // the thread that made it.
        if (before_ >= 0) ::setfsuid(static_cast<uid_t>(before_));
    }
    // False where root may not change its file-system user (a restricted container).
    bool holds() const { return before_ < 0 || ::setfsuid(kNobody) == kNobody; }

private:
    static constexpr uid_t kNobody = 65534;
    int before_;
};

// A whole flight larger than the recorder ever writes is not read at all (ten of them
// took half a minute and a gigabyte at start), and what cannot be read may still be
// someone's whole flight: both are set aside as they are, never stored or removed.
TEST_F(FlightStoreTest, LeftoversTooLargeForTheRecorderOrUnreadableAreSetAsideUnread) {
    const FlightRecord large = record("00000000-0000-4000-8000-000000000001", 1);
    const FlightRecord closed = record("00000000-0000-4000-8000-000000000002", 2);
    const fs::path largeFile = store.directory / ("." + large.id.text() + ".json.tmp-big000");
    const fs::path closedFile = store.directory / ("." + closed.id.text() + ".json.tmp-shut00");
    // Valid JSON all the same: the flight and blanks up to just past the bound.
    std::string text = encodeFlightRecord(large);
    // The padding makes the file exactly one byte too large, so size alone can be the reason it is
    // refused.
    text.resize(FlightRecorder::kMaxFileBytes + 1, ' ');
    writeText(largeFile, text);
    writeText(closedFile, encodeFlightRecord(closed));
    fs::permissions(closedFile, fs::perms::none);
    // Renaming needs write permission on the folder, not on the file, and reaching it needs search
    // permission on the folders above.
    for (const fs::path& folder : {temp.path(), store.inProgressURL.parent_path(), store.directory})
        fs::permissions(folder, fs::perms::all);  // the other user may set aside

    testing::internal::CaptureStderr();
    std::vector<Uuid> stored;
    {
        const AsAnotherUser other;
        if (!other.holds()) {
            // The capture has to be ended before the skip returns from the test, or it would stay
            // active for the tests that follow.
            testing::internal::GetCapturedStderr();
            GTEST_SKIP() << "files cannot be read as another user here";
        }
        // The user changes back at the end of this block, so the checks and the clean-up run as
        // the original user again.
        stored = store.storeLeftoverWrites(FlightRecorder::kMaxFileBytes);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stored.empty());
    // Stderr is searched as well, so a removal that is reported there fails the test with the full
    // log shown.
    EXPECT_EQ(log.find("removed"), std::string::npos) << log;

    // Sizes are kept with the names because they come from the file's metadata, which can be read
    // although mode 000 forbids opening it.
    std::map<std::string, std::uintmax_t> kept;
    for (const auto& entry : fs::directory_iterator(store.directory)) {
        std::string name = entry.path().filename();
        name = name.substr(0, name.rfind("-20"));  // the time it was set aside
        kept[name] = entry.file_size();
    }
    // Both leftovers keep their full size, and each name gives its own reason for being set aside.
    const std::map<std::string, std::uintmax_t> expected = {
        {largeFile.filename().string() + ".too-large", text.size()},
        {closedFile.filename().string() + ".unreadable", encodeFlightRecord(closed).size()}};
    EXPECT_EQ(kept, expected);
}

}  // namespace
