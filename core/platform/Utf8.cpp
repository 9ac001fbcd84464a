/*
 * Converts between UTF-8 bytes and single code points. The decoder picks the sequence length from
 * the lead byte, checks the tail and returns the length, by which a caller can advance; the
 * encoder picks it from the code point's size.
 */
#include "core/platform/Utf8.h"

namespace morvane {

std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& cp, Surrogates surrogates) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // The bound is tested first, so a sequence cut off by the end of the text fails without a read
    // past it.
    const auto isTail = [&](std::size_t k) { return k < text.size() && (byte(k) & 0xC0) == 0x80; };
    // `at` must lie inside the text; this read is not bounded.
    const unsigned char b0 = byte(at);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // C0 and C1 could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF && isTail(at + 1)) {
        cp = (b0 & 0x1Fu) << 6 | (byte(at + 1) & 0x3Fu);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && isTail(at + 1) && isTail(at + 2) && (b0 != 0xE0 || byte(at + 1) >= 0xA0)) {
        cp = (b0 & 0x0Fu) << 12 | (byte(at + 1) & 0x3Fu) << 6 | (byte(at + 2) & 0x3Fu);
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        return surrogate && surrogates == Surrogates::Refused ? 0 : 3;
    }
    // F4 8F BF BF gives U+10FFFF, the last code point; F4 90 would pass it.
    if (b0 >= 0xF0 && b0 <= 0xF4 && isTail(at + 1) && isTail(at + 2) && isTail(at + 3) &&
        (b0 != 0xF0 || byte(at + 1) >= 0x90) && (b0 != 0xF4 || byte(at + 1) < 0x90)) {
        cp = (b0 & 0x07u) << 18 | (byte(at + 1) & 0x3Fu) << 12 | (byte(at + 2) & 0x3Fu) << 6 | (byte(at + 3) & 0x3Fu);
        return 4;
    }
    return 0;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace morvane
