#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "flight/FlightRecorder.h"
#include "flight/FlightStore.h"
#include "flight/RecorderLock.h"

namespace {

namespace fs = std::filesystem;
using jovra::FlightStore;
using jovra::RecorderLock;

// The support folder's path comes from the environment and the names in the flights
// folder from anyone who can write there: the log shows their controls escaped, so
// none reaches a terminal or forges a line of its own.
TEST(FlightFolderLog, PathsReachTheLogWithTheirControlsEscaped) {
    TempDir temp;
    const std::string forged = "\x1b[31m\x07\nJOVRA Desktop: forged";
    const FlightStore store = FlightStore::inSupportFolder(temp.path() / ("JOVRA Desktop" + forged));
    fs::create_directories(store.directory);
    const fs::path lockFile = store.directory.parent_path() / RecorderLock::kFileName;
    const fs::path leftover = store.directory / (".x" + forged + ".json.tmp-abcdef");
    for (const fs::path& fifo : {lockFile, leftover, store.inProgressURL}) ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    testing::internal::CaptureStderr();
    { RecorderLock lock(store.directory.parent_path()); }
    store.storeLeftoverWrites(jovra::FlightRecorder::kMaxFileBytes);
    store.setAsideInProgress("test");
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(log.find_first_of("\x1b\x07"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nJOVRA Desktop: forged"), std::string::npos) << log;
    std::size_t lines = 0;
    for (std::size_t at = log.find("\\x1b[31m\\x07\\x0aJOVRA Desktop: forged"); at != std::string::npos;
         at = log.find("\\x1b[31m\\x07\\x0aJOVRA Desktop: forged", at + 1))
        ++lines;
    EXPECT_GE(lines, 3u) << log;  // the lock file, the leftover and the checkpoint, set aside
}

}  // namespace
