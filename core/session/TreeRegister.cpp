/*
 * Keeps a list of tree records and turns it into tab-separated text and back. Load hands the
 * file's bytes to Parse, which takes lines through ParseLine and the parsers for numbers, times
 * and paths; Serialize goes the other way with Append, TimeText and PathText, and Save stores the
 * result. Both directions have to change together, because one refused field drops its whole line.
 * The state is trees_, where a path appears once and at most kMaxTrees entries stay. Record and
 * Forget change memory only; Save makes that last.
 */
#include "core/session/TreeRegister.h"

#include "core/platform/Calendar.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <numeric>
#include <unordered_set>

namespace morvane {

namespace {

// The first line; a file that starts otherwise is another kind of file, or a later format.
constexpr std::string_view kHeader = "Morvane stambomen 1";
constexpr std::string_view kTreeKind = "tree";

// A file time counts steps of 100 nanoseconds, so ten million make a second.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// Day number of the file-time epoch in the calendar's own count. TimeText adds it and ParseTime
// subtracts it, so it does not matter which day that calendar calls zero.
const std::int64_t kDays1601 = calendar::DaysFromCivil(1601, 1, 1);

// `value` in decimal (or hex), at least `width` digits.
void Append(std::string& text, std::uint64_t value, int width, int base = 10) {
    // Room enough for the bases used here: a 64-bit value takes at most 20 decimal or 16 hex
    // digits.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    // A value longer than `width` makes the difference negative; without the floor of 0 the cast
    // would ask for a huge run of zeros. Year 10000 with width 4 comes out as its five digits.
    text.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, width - (end - digits))), '0');
    text.append(digits, end);
}

// UTC to the nanosecond: "2024-12-05T22:55:54.123456789Z".
std::string TimeText(const ExactFileTime& time) {
    const auto seconds = static_cast<std::int64_t>(time.ticks / kTicksPerSecond);
    // With 1234567 ticks left over and 89 extra nanoseconds this gives 123456789. The extra part
    // has to stay below 100, or it would spill into the digits that belong to the ticks.
    const auto nanoseconds = static_cast<std::int64_t>(time.ticks % kTicksPerSecond) * 100 + time.extraNanoseconds;
    const calendar::CivilDate date = calendar::CivilFromDays(kDays1601 + seconds / kSecondsPerDay);
    const std::int64_t ofDay = seconds % kSecondsPerDay;
    std::string text;
    Append(text, static_cast<std::uint64_t>(date.year), 4);
    text += '-';
    Append(text, static_cast<std::uint64_t>(date.month), 2);
    text += '-';
    Append(text, static_cast<std::uint64_t>(date.day), 2);
    text += 'T';
    Append(text, static_cast<std::uint64_t>(ofDay / 3600), 2);
    text += ':';
    Append(text, static_cast<std::uint64_t>(ofDay / 60 % 60), 2);
    text += ':';
    Append(text, static_cast<std::uint64_t>(ofDay % 60), 2);
    text += '.';
    Append(text, static_cast<std::uint64_t>(nanoseconds), 9);
    text += 'Z';
    return text;
}

// Exactly `count` decimal digits at `pos`.
bool Digits(std::string_view text, std::size_t& pos, std::size_t count, std::int64_t& value) {
    // `pos` moves only past characters that were matched, so it stays within the text and this
    // subtraction cannot wrap.
    if (text.size() - pos < count) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool Char(std::string_view text, std::size_t& pos, char expected) {
    if (pos >= text.size() || text[pos] != expected) {
        return false;
    }
    ++pos;
    return true;
}

std::optional<ExactFileTime> ParseTime(std::string_view text) {
    // Years past 9999 take a fifth digit, as the writer gives them.
    const std::size_t yearDigits = text.size() > 4 && text[4] != '-' ? 5 : 4;
    std::size_t pos = 0;
    std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, nanoseconds = 0;
    // The order of the calls is the format itself: each moves `pos` for the next, and the first
    // mismatch ends the chain. The last test refuses anything after the 'Z'.
    if (!Digits(text, pos, yearDigits, year) || !Char(text, pos, '-') || !Digits(text, pos, 2, month) ||
        !Char(text, pos, '-') || !Digits(text, pos, 2, day) || !Char(text, pos, 'T') || !Digits(text, pos, 2, hour) ||
        !Char(text, pos, ':') || !Digits(text, pos, 2, minute) || !Char(text, pos, ':') ||
        !Digits(text, pos, 2, second) || !Char(text, pos, '.') || !Digits(text, pos, 9, nanoseconds) ||
        !Char(text, pos, 'Z') || pos != text.size()) {
        return std::nullopt;
    }
    // Has to come before the day arithmetic: a year before 1601 would give a negative count, which
    // turns into a huge number in the unsigned cast below.
    if (year < 1601 ||
        !calendar::IsValidDateTime(year, static_cast<int>(month), static_cast<int>(day), static_cast<int>(hour),
                                   static_cast<int>(minute), static_cast<int>(second), 0)) {
        return std::nullopt;
    }
    const std::int64_t days = calendar::DaysFromCivil(year, static_cast<int>(month), static_cast<int>(day)) - kDays1601;
    // 1601-01-02T00:00:01 is day 1, so 86400 + 1 = 86401 seconds, or 864010000000 ticks.
    const auto seconds = static_cast<std::uint64_t>(days * kSecondsPerDay + hour * 3600 + minute * 60 + second);
    // Beyond what a file time holds.
    if (seconds >= UINT64_MAX / kTicksPerSecond) {
        return std::nullopt;
    }
    ExactFileTime time;
    // Undoes the sum in TimeText: 123456789 nanoseconds are 1234567 ticks and 89 left over.
    time.ticks = static_cast<FileTime>(seconds * kTicksPerSecond + static_cast<std::uint64_t>(nanoseconds / 100));
    time.extraNanoseconds = static_cast<std::uint32_t>(nanoseconds % 100);
    return time;
}

// Used by both directions: PathText escapes these bytes and ParsePath refuses them raw. Tab, CR
// and LF are among them, which keeps a path within its field and line; bytes from 0x80 up pass, so
// UTF-8 names stay readable.
bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '%';
}

// The path's bytes as they are, but for what would break the line or the escape itself.
std::string PathText(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsEscape(byte)) {
            // A tab becomes "%09" and a percent sign "%25".
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        } else {
            text += c;
        }
    }
    return text;
}

// Gives -1 for anything but a hex digit. Lower case is taken as well, though PathText writes upper
// case.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::string> ParsePath(std::string_view text) {
    std::string path;
    path.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '%') {
            // The length test comes first so that the two digits after '%' are read only when they
            // exist.
            if (text.size() - i < 3 || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) {
                return std::nullopt;
            }
            path += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (NeedsEscape(byte)) {
            return std::nullopt;
        } else {
            path += text[i];
        }
    }
    // An empty path names no tree, so a line with nothing after its last tab is dropped.
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<std::uint64_t> ParseNumber(std::string_view text, int base) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole field has to be the number: trailing characters, a sign, a space or a value beyond
    // 64 bits all make it fail.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<RegisteredTree> ParseLine(std::string_view line) {
    std::string_view fields[6];
    std::size_t count = 0;
    while (count < 5) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            return std::nullopt;
        }
        fields[count++] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    // The path comes last, so nothing in it can shift the fields before it.
    fields[5] = line;
    // The hash must have all 16 digits, as Serialize pads it, so a hash that lost some digits is
    // not taken for a smaller number.
    if (fields[0] != kTreeKind || fields[2].size() != 16) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> size = ParseNumber(fields[1], 10);
    const std::optional<std::uint64_t> hash = ParseNumber(fields[2], 16);
    const std::optional<ExactFileTime> lastChange = ParseTime(fields[3]);
    const std::optional<ExactFileTime> recordedAt = ParseTime(fields[4]);
    std::optional<std::string> path = ParsePath(fields[5]);
    if (!size || !hash || !lastChange || !recordedAt || !path) {
        return std::nullopt;
    }
    RegisteredTree tree;
    tree.path = std::move(*path);
    tree.contents = {*size, *hash};
    tree.lastChange = *lastChange;
    // Only whole ticks are kept here; Serialize writes the extra nanoseconds of this field as 0.
    tree.recordedAt = recordedAt->ticks;
    return tree;
}

} // namespace

TreeRegister TreeRegister::Parse(std::string_view text) {
    TreeRegister parsed;
    // A file of the largest size holds tens of thousands of lines: no search through the list per line.
    std::unordered_set<std::string> seen;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A file that went through an editor on Windows: a CR in a path is always escaped.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The first line must match exactly; even a blank line before it gives an empty register.
        if (first) {
            if (line != kHeader) {
                return parsed;
            }
            first = false;
            continue;
        }
        std::optional<RegisteredTree> tree = ParseLine(line);
        // A path counts as seen only once its line has parsed, so a garbled line does not block a
        // good one further down. The decoded path is compared, so two spellings of one escape are
        // the same path.
        if (tree && seen.insert(tree->path).second) {
            parsed.trees_.push_back(std::move(*tree));
        }
    }
    if (parsed.trees_.size() > kMaxTrees) {
        // The newest recorded stay, in the order the file has them.
        std::vector<std::size_t> order(parsed.trees_.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Sorts positions, not entries, so the file's order can be restored afterwards. With a
        // limit of two and times 5, 9, 7 the order is 1, 2, 0; cut to 1, 2, it keeps 9 and 7.
        // Equal times favour the earlier line.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return parsed.trees_[a].recordedAt > parsed.trees_[b].recordedAt;
        });
        order.resize(kMaxTrees);
        std::sort(order.begin(), order.end());
        std::vector<RegisteredTree> kept;
        kept.reserve(kMaxTrees);
        for (const std::size_t i : order) {
            kept.push_back(std::move(parsed.trees_[i]));
        }
        parsed.trees_ = std::move(kept);
    }
    return parsed;
}

TreeRegister TreeRegister::Load(const std::string& file) {
    std::string bytes;
    if (platform::ReadWholeFile(file, bytes, kMaxFileBytes) != platform::ReadResult::Ok) {
        return {};
    }
    return Parse(bytes);
}

// Field order is the one ParseLine expects. Entries are written as they stand in trees_, so an
// unchanged register gives the same bytes, which Save relies on.
std::string TreeRegister::Serialize() const {
    std::string text(kHeader);
    text += '\n';
    for (const RegisteredTree& tree : trees_) {
        text += kTreeKind;
        text += '\t';
        Append(text, tree.contents.size, 1);
        text += '\t';
        Append(text, tree.contents.hash, 16, 16);
        text += '\t';
        text += TimeText(tree.lastChange);
        text += '\t';
        text += TimeText({tree.recordedAt, 0});
        text += '\t';
        text += PathText(tree.path);
        text += '\n';
    }
    return text;
}

// Compares with the file as it is now, not with what Load once read, so a change made to it in
// between is overwritten.
bool TreeRegister::Save(const std::string& file) const {
    const std::string text = Serialize();
    std::string onDisk;
    if (platform::ReadWholeFile(file, onDisk, kMaxFileBytes) == platform::ReadResult::Ok && onDisk == text) {
        return true;
    }
    return platform::ReplaceFileContents(file, text);
}

// The pointer leads into trees_: use it before the next Record or Forget, which can move or remove
// entries.
const RegisteredTree* TreeRegister::Find(const std::string& path) const {
    const auto found =
        std::find_if(trees_.begin(), trees_.end(), [&path](const RegisteredTree& tree) { return tree.path == path; });
    return found == trees_.end() ? nullptr : &*found;
}

// A known path is replaced where it stands, so it keeps its place in the order and pushes nothing
// out.
void TreeRegister::Record(const RegisteredTree& tree) {
    for (RegisteredTree& known : trees_) {
        if (known.path == tree.path) {
            known = tree;
            return;
        }
    }
    // Reached only for a new path. The limit is above zero, so there is an entry to remove; among
    // equally old ones the first goes.
    if (trees_.size() >= kMaxTrees) {
        const auto oldest = std::min_element(trees_.begin(), trees_.end(),
                                             [](const auto& a, const auto& b) { return a.recordedAt < b.recordedAt; });
        trees_.erase(oldest);
    }
    trees_.push_back(tree);
}

// A path that is not in the register changes nothing.
void TreeRegister::Forget(const std::string& path) {
    std::erase_if(trees_, [&path](const RegisteredTree& tree) { return tree.path == path; });
}

} // namespace morvane
