// The one recorder of a folder holds its lock against a second process, takes only a
// lock file no other user can hold, and never waits for one.
#include "flight/RecorderLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "flight/FileContents.h"
#include "tests/flight/TempDir.h"

namespace {

using namespace jovra;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// What the lock set aside under `reason` in `folder`.
std::vector<fs::path> setAsideAs(const fs::path& folder, const std::string& reason) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(std::string(RecorderLock::kFileName) + "." + reason + "-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

TEST(RecorderLock, OneHolderAtATimeAndTheFolderFreeAgainWhenItGoes) {
    TempDir temp;
    auto first = std::make_unique<RecorderLock>(temp.path());
    EXPECT_EQ(first->outcome(), RecorderLock::Outcome::held);
    // A second open of the file is another holder to the kernel, as another process is.
    RecorderLock second(temp.path());
    EXPECT_EQ(second.outcome(), RecorderLock::Outcome::heldElsewhere);
    first.reset();
    EXPECT_EQ(RecorderLock(temp.path()).outcome(), RecorderLock::Outcome::held);
    EXPECT_EQ(RecorderLock(temp.path() / "missing").outcome(), RecorderLock::Outcome::unavailable);
}

// Runs `open` as a user who may not open the test's files: as root (who may open
// anything), in a child process of user nobody, given `folder`; otherwise right here.
// Its result, or -1 when the child could not run it.
int asAnotherUser(const fs::path& folder, bool folderWritable, const std::function<int()>& open) {
    if (::geteuid() != 0) {
        // Our own file, but its mode refuses us; a folder without write permission too.
        if (!folderWritable) fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        const int result = open();
        fs::permissions(folder, fs::perms::owner_all);
        return result;
    }
    if (folderWritable && ::chown(folder.c_str(), kNobody, kNobody) != 0) return -1;
    if (!folderWritable)
        fs::permissions(folder, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
        ::_exit(open());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A lock file that cannot be opened (another user's, as after one run as root) would
// stop every instance from recording, or let each record as if alone: it is set aside
// as it was and a lock of the recorder's own takes its place, which holds against a
// second one. Where even that fails, the lock is unavailable and the file stays.
TEST(RecorderLock, ALockFileThatCannotBeOpenedIsSetAsideForAFreshLock) {
    enum Result { held = 10, unavailable = 11, other = 12 };
    for (const bool folderWritable : {true, false}) {
        SCOPED_TRACE(folderWritable ? "folder writable" : "folder read-only");
        TempDir temp;
        const fs::path lock = temp.path() / RecorderLock::kFileName;
        std::ofstream(lock) << "someone else's";
        fs::permissions(lock, ::geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
        const int result = asAnotherUser(temp.path(), folderWritable, [&] {
            const RecorderLock first(temp.path());
            if (first.outcome() == RecorderLock::Outcome::unavailable)
                return first.error() == std::errc::permission_denied ? unavailable : other;
            const bool holds = first.outcome() == RecorderLock::Outcome::held &&
                               RecorderLock(temp.path()).outcome() == RecorderLock::Outcome::heldElsewhere;
            return holds ? held : other;
        });
        EXPECT_EQ(result, folderWritable ? held : unavailable);
        const std::vector<fs::path> setAside = setAsideAs(temp.path(), "unopenable");
        fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        if (folderWritable) {
            ASSERT_EQ(setAside.size(), 1u);
            fs::permissions(setAside[0], fs::perms::owner_read, fs::perm_options::add);
            EXPECT_EQ(readWholeFile(setAside[0]), "someone else's");
            EXPECT_EQ(readWholeFile(lock), "");
        } else {
            EXPECT_TRUE(setAside.empty());
            EXPECT_EQ(readWholeFile(lock), "someone else's");
        }
    }
}

// Anything but a regular file at the lock's name would guard nothing (a FIFO locks as
// well as a file, but a link or a folder does not open): it is set aside as it was and
// a lock file of the recorder's own takes its place, which holds against a second one.
TEST(RecorderLock, AFifoLinkOrFolderAtItsNameIsSetAsideForAFreshLock) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& lock, const fs::path& elsewhere)> make;
        fs::file_type kind;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         fs::file_type::fifo},
        {"link to a file",
         [](const fs::path& lock, const fs::path& elsewhere) {
             std::ofstream(elsewhere) << "not ours";
             fs::create_symlink(elsewhere, lock);
         },
         fs::file_type::symlink},
        {"dangling link",
         [](const fs::path& lock, const fs::path& elsewhere) { fs::create_symlink(elsewhere / "missing", lock); },
         fs::file_type::symlink},
        {"folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }, fs::file_type::directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const fs::path lock = temp.path() / RecorderLock::kFileName;
        const fs::path elsewhere = temp.path() / "elsewhere";
        c.make(lock, elsewhere);
        RecorderLock first(temp.path());
        EXPECT_EQ(first.outcome(), RecorderLock::Outcome::held);
        EXPECT_EQ(fs::symlink_status(lock).type(), fs::file_type::regular);
        EXPECT_EQ(RecorderLock(temp.path()).outcome(), RecorderLock::Outcome::heldElsewhere);
        std::vector<fs::file_type> setAside;
        for (const fs::path& kept : setAsideAs(temp.path(), "not-a-file"))
            setAside.push_back(fs::symlink_status(kept).type());
        EXPECT_EQ(setAside, std::vector<fs::file_type>{c.kind});
        if (fs::exists(elsewhere)) EXPECT_EQ(readWholeFile(elsewhere), "not ours");
    }
}

// A lock file another user owns, or may open, lets that user hold the lock and keep
// every instance from recording (and from the plug-in): it is set aside as it was, and
// a private one of the recorder's own takes its place.
TEST(RecorderLock, ALockFileOthersCouldHoldIsSetAsideForAPrivateOne) {
    struct Case {
        const char* name;
        fs::perms mode;
        bool foreign;
    };
    const Case cases[] = {
        {"ours, readable by all", fs::perms(0644), false},
        {"ours, writable by the group", fs::perms(0620), false},
        {"another user's", fs::perms(0600), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.foreign && ::geteuid() != 0) {
            std::puts("another user's file needs root to make; that case is skipped");
            continue;
        }
        TempDir temp;
        const fs::path lock = temp.path() / RecorderLock::kFileName;
        std::ofstream(lock) << "left";
        fs::permissions(lock, c.mode);
        if (c.foreign) ASSERT_EQ(::chown(lock.c_str(), kNobody, kNobody), 0);
        testing::internal::CaptureStderr();
        const RecorderLock first(temp.path());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(first.outcome(), RecorderLock::Outcome::held);
        EXPECT_EQ(RecorderLock(temp.path()).outcome(), RecorderLock::Outcome::heldElsewhere);
        struct stat info {};
        ASSERT_EQ(::lstat(lock.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        const auto kept = setAsideAs(temp.path(), "not-private");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readWholeFile(kept[0]), "left");
        EXPECT_NE(err.find("was not private to this user; it was kept as " + kept[0].string()), std::string::npos)
            << err;
    }
}

bool neverPrivate(const struct stat&) { return false; }

// Every file in `folder` whose name starts with `prefix`.
std::size_t countStartingWith(const fs::path& folder, const std::string& prefix) {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        n += entry.path().filename().string().rfind(prefix, 0) == 0;
    return n;
}

// A file system that keeps no modes or owners (CIFS with a fixed file_mode, vfat, NFS
// mapping every user to one) shows every lock file as not private, a fresh one too. The
// owner's tries, a few seconds apart for as long as it runs, set aside one lock file at
// the most; with a probe beside it to tell such a file system, none, and the lock is
// held every time. Where no probe can be made, or a mode-keeping one shows the lock file
// as not private again and again, the first set-aside is the last: the fresh lock is
// held, and a later try that finds it not private leaves it and goes without.
TEST(RecorderLock, ALockFileThatReadsAsNotPrivateIsSetAsideOnceAtMostAndThenHeld) {
    struct Case {
        const char* name;
        RecorderLock::IsPrivate isPrivate;
        bool probeBlocked;
        bool openedToAllBeforeEachTry;
        std::size_t setAside;
        bool heldEveryTime;
    };
    const Case cases[] = {
        {"no modes kept", neverPrivate, false, false, 0, true},
        {"no modes kept, no probe can be made", neverPrivate, true, false, 1, false},
        {"modes kept, lock file opened to all before each try", RecorderLock::ownAndPrivate, false, true, 1, false},
    };
    const std::string probePrefix = "." + std::string(RecorderLock::kFileName) + ".probe-";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const fs::path lock = temp.path() / RecorderLock::kFileName;
        std::ofstream(lock) << "left";
        fs::permissions(lock, fs::perms(0644));
        if (c.probeBlocked) fs::create_directory(temp.path() / (probePrefix + std::to_string(::getpid())));
        RecorderLock::SetAsideOnce setAsides;
        testing::internal::CaptureStderr();
        for (int attempt = 0; attempt < 7; ++attempt) {
            if (c.openedToAllBeforeEachTry) fs::permissions(lock, fs::perms(0644));
            const RecorderLock held(temp.path(), RecorderLock::tryExclusive, &setAsides, c.isPrivate);
            if (attempt > 0 && !c.heldEveryTime) {
                EXPECT_EQ(held.outcome(), RecorderLock::Outcome::unavailable) << "try " << attempt;
                EXPECT_EQ(held.error(), std::errc::file_exists);
                continue;
            }
            EXPECT_EQ(held.outcome(), RecorderLock::Outcome::held) << "try " << attempt;
            if (c.heldEveryTime)
                EXPECT_EQ(RecorderLock(temp.path(), RecorderLock::tryExclusive, &setAsides, c.isPrivate).outcome(),
                          RecorderLock::Outcome::heldElsewhere)
                    << "try " << attempt;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(setAsideAs(temp.path(), "not-private").size(), c.setAside);
        std::size_t lines = 0;
        for (auto at = err.find("was not private"); at != std::string::npos; at = err.find("was not private", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.setAside) << err;
        EXPECT_EQ(countStartingWith(temp.path(), probePrefix), c.probeBlocked ? 1u : 0u);
        if (c.setAside == 0) {
            EXPECT_EQ(readWholeFile(lock), "left");
        }
    }
}

// A lock file made just now is as private as the file system can make it, whatever mode
// or owner it shows: it is the lock, and nothing is set aside.
TEST(RecorderLock, ALockFileMadeNowIsHeldWhateverItReadsAs) {
    TempDir temp;
    testing::internal::CaptureStderr();
    const RecorderLock first(temp.path(), RecorderLock::tryExclusive, nullptr, neverPrivate);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.outcome(), RecorderLock::Outcome::held) << first.error().message();
    EXPECT_EQ(fs::symlink_status(temp.path() / RecorderLock::kFileName).type(), fs::file_type::regular);
    EXPECT_EQ(countStartingWith(temp.path(), std::string(RecorderLock::kFileName) + "."), 0u);
    EXPECT_EQ(err, "");
}

// The error a try reports is what kept it from the lock, for the owner to say once: no
// lock call on that file system, or, once the set-aside is spent, what stands at the
// name. A try that meets something it may no longer set aside says nothing itself.
TEST(RecorderLock, AFailedTryReportsWhatStoodInTheWay) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& lock)> make;
        RecorderLock::TryLock lockCall;
        bool spent;
        std::errc error;
    };
    const RecorderLock::TryLock noLocks = [](int) {
        errno = ENOLCK;
        return -1;
    };
    const Case cases[] = {
        {"no locks, a lock file left open to all where no modes are kept",
         [](const fs::path& lock) {
             std::ofstream(lock) << "left";
             fs::permissions(lock, fs::perms(0666));
         },
         noLocks, false, std::errc::no_lock_available},
        {"a folder, set-aside spent", [](const fs::path& lock) { fs::create_directory(lock); },
         RecorderLock::tryExclusive, true, std::errc::is_a_directory},
        {"a link, set-aside spent", [](const fs::path& lock) { fs::create_symlink(lock.parent_path(), lock); },
         RecorderLock::tryExclusive, true, std::errc::too_many_symbolic_link_levels},
        {"a FIFO, set-aside spent", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         RecorderLock::tryExclusive, true, std::errc::file_exists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const fs::path lock = temp.path() / RecorderLock::kFileName;
        c.make(lock);
        RecorderLock::SetAsideOnce setAsides{c.spent};
        testing::internal::CaptureStderr();
        const RecorderLock attempt(temp.path(), c.lockCall, &setAsides, neverPrivate);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(attempt.outcome(), RecorderLock::Outcome::unavailable);
        EXPECT_EQ(attempt.error(), c.error) << attempt.error().message();
        EXPECT_EQ(err, "");
        EXPECT_EQ(countStartingWith(temp.path(), std::string(RecorderLock::kFileName) + "."), 0u);
    }
}

// Replacing an unusable lock file takes the folder's own lock, which any user who may
// open the folder can hold for as long as they like: it is tried, never waited for, and
// the lock is unavailable until the next try finds the folder free.
TEST(RecorderLock, NeverWaitsForTheFolderWhileAnotherHoldsIt) {
    TempDir temp;
    const fs::path lock = temp.path() / RecorderLock::kFileName;
    ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
    const int folder = ::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    auto tried = std::async(std::launch::async, [&] {
        const RecorderLock attempt(temp.path());
        return std::make_pair(attempt.outcome(), attempt.error());
    });
    const bool answered = tried.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    ::close(folder);  // lets a waiting try finish either way
    ASSERT_TRUE(answered) << "the lock waited for the folder's holder";
    const auto [outcome, error] = tried.get();
    EXPECT_EQ(outcome, RecorderLock::Outcome::unavailable);
    EXPECT_EQ(error, std::errc::resource_unavailable_try_again);
    EXPECT_EQ(fs::symlink_status(lock).type(), fs::file_type::fifo);

    const RecorderLock later(temp.path());
    EXPECT_EQ(later.outcome(), RecorderLock::Outcome::held);
    EXPECT_EQ(setAsideAs(temp.path(), "not-a-file").size(), 1u);
}

}  // namespace
