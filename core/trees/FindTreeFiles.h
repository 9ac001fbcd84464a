#pragma once

// The recursive search for tree files below a folder.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace morvane {

// Called once per folder just before it is searched (not for a folder skipped as already searched
// or as part of a pseudo file system), with the folder as it is searched (ending in the platform's
// separator) and the number of files found so far. Runs on the searching thread.
using FolderVisitor = std::function<void(const std::string& folder, std::size_t found)>;

struct FindTreeOptions {
    FolderVisitor onFolder; // may be empty
    // Called on the searching thread for each entry a folder lists, before the entry is looked at;
    // may be empty. A test stands in a slow listing with it.
    std::function<void()> onEntry;
    // When set and true, the search ends early, keeping what it found. It is looked at before each
    // folder, again after onFolder (so a callback that sets it stops before that folder's entries
    // are looked at), and after each entry: a stop in a folder of a million entries does not wait
    // for its end. Reader threads look at it too, after each entry they read.
    const std::atomic<bool>* stop = nullptr;
};

// Appends to `list` the full paths of the entries matching `mask` (without regard to case) in
// `folder` and in every folder below it, depth first in pre-order: a folder's own files (in the
// order the file system gives them) before its subfolders' files. The platform's separator is
// appended to the folder when it does not end in one (on Windows a trailing '/' does not count), and
// subfolders are joined with it. Hidden files, folders and anything the attribute filter
// skips are not listed; subfolders whose names begin with '.' are not entered; hidden and system
// subfolders are. A folder reached again (through a link or junction) is not entered twice, so
// every search ends. Folders on pseudo file systems (Linux's /proc, /sys, /dev, ...) are not
// entered. Missing or unreadable folders yield nothing and the search goes on.
//
// Once the search has some breadth, reader threads list folders ahead (up to about a thousand)
// while the calling thread takes them in the order above, so a folder may be read before its
// onFolder call: a change to it made from onFolder may or may not show. The readers are joined
// before the function returns, also after a stop; the callbacks all run on the calling thread.
void FindTreeFiles(std::vector<std::string>& list, const std::string& folder, const std::string& mask,
                   const FindTreeOptions& options = {});

} // namespace morvane
