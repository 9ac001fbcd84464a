#pragma once

// The attribute filter, shared by both sides of the platform layer.

#include <cstdint>

namespace morvane::platform {

// The attribute filter of the classic FindFirst: kinds that the mask does not ask for are skipped.
bool PassesFilter(std::uint32_t attributes, std::uint32_t mask);

} // namespace morvane::platform
