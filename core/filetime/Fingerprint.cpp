#include "core/filetime/Fingerprint.h"

#include "core/platform/Platform.h"

// Compiled into this file: the same code on every platform, nothing to ship beside the program,
// and the hash functions can be inlined into the reading loop.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <memory>

namespace morvane {

namespace {
struct StateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};
} // namespace

std::optional<ContentReading> FingerprintFile(const std::string& path, const KeepReading& keepReading) {
    const std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    if (!state || XXH3_64bits_reset(state.get()) != XXH_OK) {
        return std::nullopt;
    }
    // The size is what was read, not what the file system said before: the two belong together.
    std::uint64_t size = 0;
    platform::ReadingStamps stamps;
    const platform::ReadResult read = platform::ReadFileInBlocks(
        path,
        [&](std::string_view block) {
            if (keepReading && !keepReading()) {
                return false;
            }
            size += block.size();
            return XXH3_64bits_update(state.get(), block.data(), block.size()) == XXH_OK;
        },
        &stamps);
    if (read != platform::ReadResult::Ok) {
        return std::nullopt;
    }
    return ContentReading{ContentFingerprint{size, XXH3_64bits_digest(state.get())}, stamps};
}

} // namespace morvane
