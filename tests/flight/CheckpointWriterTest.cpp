#include "flight/CheckpointWriter.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace jovra {
namespace {

TEST(CheckpointWriter, ATagNamesItsWriterAndNothingElseReadsAsOne) {
    const CheckpointWriter self = CheckpointWriter::current();
    EXPECT_EQ(self.pid, ::getpid());
    EXPECT_FALSE(self.machine.empty());
    EXPECT_EQ(CheckpointWriter::fromTag(self.tag()), self);
    for (const char* tag : {"", "abc", "m-b", "m-b-", "m-b-0", "m-b--5", "m-b-12x", "-b-12", "m-b.c-12", "m/x-b-12"})
        EXPECT_FALSE(CheckpointWriter::fromTag(tag)) << tag;
    EXPECT_EQ(CheckpointWriter::fromTag("m1-b2-345"), (CheckpointWriter{"m1", "b2", 345}));
}

// Only a writer that surely ended is outlived: a process of this machine and boot that
// no longer runs, or any of an earlier boot; never this one, one still running, or one
// of another machine.
TEST(CheckpointWriter, OutlivesOnlyAWriterThatSurelyEnded) {
    const CheckpointWriter self = CheckpointWriter::current();
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    struct Case {
        const char* what;
        CheckpointWriter other;
        bool outlived;
    } cases[] = {
        {"itself", self, false},
        {"a process still running", {self.machine, self.boot, ::getppid()}, false},
        {"a process that ended", {self.machine, self.boot, gone}, true},
        {"an earlier boot", {self.machine, self.boot + "0", ::getppid()}, true},
        {"another machine", {self.machine + "0", self.boot, gone}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(self.outlived(c.other), c.outlived) << c.what;
}

}  // namespace
}  // namespace jovra
