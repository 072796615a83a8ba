#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace jovra {

// A process that checkpoints flights without the folder's lock (a file system without
// locks, shared by two computers, say): it writes under a name of its own, so two such
// recorders never replace each other's checkpoint, and a start takes up another's
// checkpoint only once it can tell that its writer is gone: a process of this machine
// that no longer runs, or one of an earlier boot. One of another machine is left to
// that machine.
struct CheckpointWriter {
    std::string machine;  // the machine's id (else its host name): letters and digits
    std::string boot;     // this boot's id: letters and digits
    pid_t pid = 0;

    // This process.
    static CheckpointWriter current();

    // "<machine>-<boot>-<pid>": letters, digits and dashes, fit for a file name.
    std::string tag() const;
    static std::optional<CheckpointWriter> fromTag(std::string_view tag);

    // Whether `other` has surely ended, as seen by this writer: never itself, and never
    // a process of another machine, which cannot be looked at from here.
    bool outlived(const CheckpointWriter& other) const;

    friend bool operator==(const CheckpointWriter&, const CheckpointWriter&) = default;
};

}  // namespace jovra
