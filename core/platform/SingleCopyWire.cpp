/*
 * Packs a list of strings into one run of length-prefixed bytes and unpacks it again. The decoder
 * takes numbers and text off the front of a shrinking view and keeps no state between calls, so
 * after Incomplete a caller can pass the same bytes again with more added. The caller's list is
 * replaced only on Complete.
 */
#include "core/platform/SingleCopy.h"

namespace morvane::platform {

namespace {

void PutNumber(std::string& out, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) {
        // 258 goes out as the bytes 02 01 00 00, whatever the machine's own byte order.
        out += static_cast<char>((n >> (8 * i)) & 0xff);
    }
}

// False when fewer than four bytes are left.
bool TakeNumber(std::string_view& in, std::uint32_t& n) {
    if (in.size() < 4) {
        return false;
    }
    n = 0;
    for (int i = 0; i < 4; ++i) {
        // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set
        // the higher bits.
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[static_cast<std::size_t>(i)])) << (8 * i);
    }
    in.remove_prefix(4);
    return true;
}

} // namespace

std::string EncodeAnnouncement(const std::vector<std::string>& parameters) {
    std::string out;
    PutNumber(out, static_cast<std::uint32_t>(parameters.size()));
    for (const std::string& p : parameters) {
        PutNumber(out, static_cast<std::uint32_t>(p.size()));
        out += p;
    }
    return out;
}

Decoded DecodeAnnouncement(std::string_view bytes, std::vector<std::string>& parameters) {
    if (bytes.size() > kMaxAnnouncementBytes) {
        return Decoded::Invalid;
    }
    std::string_view in = bytes;
    std::uint32_t count = 0;
    if (!TakeNumber(in, count)) {
        return Decoded::Incomplete;
    }
    // Each parameter takes four bytes at least: a larger count can never fit.
    if (count > kMaxAnnouncementBytes / 4) {
        return Decoded::Invalid;
    }
    std::vector<std::string> result;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        if (!TakeNumber(in, length)) {
            return Decoded::Incomplete;
        }
        // Tested before the bytes at hand, so a length that can never fit is refused at once, not
        // reported as Incomplete.
        if (length > kMaxAnnouncementBytes) {
            return Decoded::Invalid;
        }
        if (in.size() < length) {
            return Decoded::Incomplete;
        }
        result.emplace_back(in.substr(0, length));
        in.remove_prefix(length);
    }
    if (!in.empty()) {
        return Decoded::Invalid;
    }
    parameters = std::move(result);
    return Decoded::Complete;
}

} // namespace morvane::platform
