#pragma once

// UTF-8 one code point at a time, for the few places that convert text themselves (the settings
// file's UTF-16 forms, names Aldfaer wrote under Wine).

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane {

// Whether a decoded surrogate (U+D800..U+DFFF) counts: WTF-8 keeps a lone one of UTF-16 text.
enum class Surrogates { Refused, Allowed };

// The length of the valid sequence at `at` and its code point in `cp`; 0 when the byte there starts
// none (a stray byte, a cut sequence, an overlong form, beyond U+10FFFF, or a refused surrogate).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& cp,
                       Surrogates surrogates = Surrogates::Refused);

// Appends the code point's bytes; a surrogate gets its own three, as WTF-8 writes it.
void AppendUtf8(std::string& out, char32_t cp);

} // namespace morvane
