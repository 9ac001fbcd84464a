#pragma once

// Name matching and the attribute filter, shared by both sides of the platform layer.

#include <cstdint>
#include <string_view>

namespace morvane::platform {

// Wildcard match with ASCII case folding; '?' takes one UTF-8 character.
bool MatchWildcard(std::string_view pattern, std::string_view name);
// "*.*" and runs of '*' match every name, also one without a dot, as on Windows.
bool MatchesEverything(std::string_view pattern);
// The attribute filter of the classic FindFirst: kinds that the mask does not ask for are skipped.
bool PassesFilter(std::uint32_t attributes, std::uint32_t mask);

} // namespace morvane::platform
