#pragma once

// Every tree Morvane has seen, with the contents its last real change left and the time of that
// change: what tells a tree that was only opened (its time moved, its contents did not) from one
// that was edited, across runs. Kept as a small text file beside the settings file.

#include "core/filetime/FileDate.h"
#include "core/filetime/Fingerprint.h"
#include "core/platform/Platform.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

struct RegisteredTree {
    // As this system opens it, byte for byte.
    std::string path;
    ContentFingerprint contents;
    // The last-write time those contents belong to: the tree's right time.
    ExactFileTime lastChange;
    // When this entry was last written (UTC), which decides who goes first when the register is full.
    FileTime recordedAt = 0;
    friend bool operator==(const RegisteredTree&, const RegisteredTree&) = default;
};

class TreeRegister {
public:
    // More trees than a user keeps: the oldest recorded go first.
    static constexpr std::size_t kMaxTrees = 300;
    // A file larger than this is no register of Morvane's: read as empty, and written over.
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    // The register as `text` holds it. A line that is garbled, of an unknown kind or about a path
    // already read is skipped; beyond kMaxTrees the oldest recorded are left out.
    static TreeRegister Parse(std::string_view text);
    // The register in `file`; empty when it is missing, unreadable or too large.
    static TreeRegister Load(const std::string& file);

    std::string Serialize() const;
    // Written in one step (a new file that replaces the old), so a crash leaves one or the other.
    // Writes nothing when the file already holds exactly this. False when it could not be written.
    bool Save(const std::string& file) const;

    const RegisteredTree* Find(const std::string& path) const;
    // Replaces or adds the entry for `tree.path`; the oldest recorded goes when that makes one too many.
    void Record(const RegisteredTree& tree);
    void Forget(const std::string& path);

    // In the order they were first recorded.
    const std::vector<RegisteredTree>& trees() const { return trees_; }

private:
    std::vector<RegisteredTree> trees_;
};

} // namespace morvane
