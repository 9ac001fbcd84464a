/*
 * Decides whether a directory entry is wanted, by its name against a wildcard and by its attribute
 * bits against a mask. The two tests share no state. The name test walks both strings byte by byte
 * and, on a mismatch, goes back to the last '*' it passed.
 */
#include "core/platform/Matching.h"

#include "core/platform/Platform.h"

namespace morvane::platform {

namespace {

unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

bool IsContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// As on Windows, where a name without a dot still matches "*.*".
bool MatchesEverything(std::string_view pattern) {
    // An empty pattern matches every name too, since no byte other than '*' is found in it.
    return pattern == "*.*" || pattern.find_first_not_of('*') == std::string_view::npos;
}

} // namespace

// Greedy '*' with a single backtrack point: no allocation, linear in practice.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (MatchesEverything(pattern)) {
        return true;
    }
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const auto pc = static_cast<unsigned char>(pattern[p]);
            if (pc == '*') {
                starP = ++p;
                starN = n;
                continue;
            }
            if (pc == '?') {
                ++p;
                ++n;
                // Skipping the continuation bytes makes '?' take a whole UTF-8 character.
                while (n < name.size() && IsContinuationByte(static_cast<unsigned char>(name[n]))) {
                    ++n;
                }
                continue;
            }
            if (FoldAscii(pc) == FoldAscii(static_cast<unsigned char>(name[n]))) {
                ++p;
                ++n;
                continue;
            }
        }
        if (starP == std::string_view::npos) {
            return false;
        }
        // Let the last '*' take one more byte and try again from there.
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool PassesFilter(std::uint32_t attributes, std::uint32_t mask) {
    constexpr std::uint32_t kFilteredKinds = kHidden | kSystem | kVolumeLabel | kDirectory;
    // A hidden folder (0x12) under mask 0x10 leaves 0x02 and is skipped.
    return (attributes & kFilteredKinds & ~mask) == 0;
}

} // namespace morvane::platform
