// Arbitrary bytes as a settings file, a few reads, one write, a save and a fresh read.
//
// Input: the file's bytes, optionally followed by kMarker and the write:
//   flags, section length, key length, section bytes, key bytes, value bytes (the rest).
//   flags bit 0: section taken from the file's headers (index = section length);
//   flags bit 1: key taken from the file's key lines (index = key length);
//   flags bit 2: WriteInteger with the value's first four bytes instead of WriteString.
// Without the marker the write goes to a section and key of the file chosen by a hash of the input.
//
// The oracle holds to the class's header: parsing and serializing an untouched file only makes
// every line end in CR LF; a write touches at most one line of the file and may add lines; every
// other line comes back byte for byte after a save and a fresh read; reads follow the header's
// definitions. A writer may refuse names or values holding CR or LF (nothing changes then), so those
// writes are only held to "nothing else changes".

#include "core/platform/Platform.h"
#include "core/settings/MyIniFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using morvane::TIniFile;

namespace {

constexpr std::string_view kMarker = "\xF5MVZ";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string g_path; // the file every write saves to, in a folder of this process's own

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_settings: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok) {
        Fail(what);
    }
}

// --- The header's definitions, written out again as the oracle's reference. ---

std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) {
        s.remove_prefix(1);
    }
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) {
        s.remove_suffix(1);
    }
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

bool IsHeader(std::string_view trimmed) {
    return !trimmed.empty() && trimmed.front() == '[';
}

std::string_view HeaderName(std::string_view trimmed) {
    const auto close = trimmed.find(']');
    return close == std::string_view::npos ? std::string_view{} : Trim(trimmed.substr(1, close - 1));
}

std::string_view KeyOf(std::string_view trimmed) {
    const auto eq = trimmed.find('=');
    return eq == std::string_view::npos ? std::string_view{} : Trim(trimmed.substr(0, eq));
}

// What FindValue must give. A key line without '=' has an empty key but no value the header
// defines: a read that stops there is not judged (`judged` false).
struct Expected {
    std::optional<std::string> value;
    bool judged = true;
};

Expected ReferenceFind(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
    bool inSection = false;
    for (const std::string& line : lines) {
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty()) {
            continue;
        }
        if (IsHeader(trimmed)) {
            inSection = SameName(HeaderName(trimmed), section);
            continue;
        }
        if (!inSection || !SameName(KeyOf(trimmed), key)) {
            continue;
        }
        const auto eq = trimmed.find('=');
        if (eq == std::string_view::npos) {
            return {std::nullopt, false};
        }
        std::string_view value = Trim(trimmed.substr(eq + 1));
        if (!value.empty() && value.front() == '"') {
            value.remove_prefix(1);
        }
        if (!value.empty() && value.back() == '"') {
            value.remove_suffix(1);
        }
        return {std::string(value), true};
    }
    return {};
}

// Decimal text a ReadInteger must take: optional '-', digits, within 32 bits.
std::optional<std::int32_t> PlainDecimal(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    if (negative) {
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 18) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        v = v * 10 + (c - '0');
    }
    v = negative ? -v : v;
    if (v < INT32_MIN || v > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
}

bool HasDigit(std::string_view s) {
    return s.find_first_of("0123456789") != std::string_view::npos;
}

void CheckReads(const TIniFile& ini, std::string_view section, std::string_view key) {
    const std::optional<std::string> found = ini.FindValue(section, key);
    const Expected expected = ReferenceFind(ini.Lines, section, key);
    if (expected.judged) {
        Check(found == expected.value, "FindValue differs from the header's definitions");
    }
    Check(ini.ReadString(section, key,
                         "\x01"
                         "default") == found.value_or("\x01"
                                                      "default"),
          "ReadString is not FindValue");

    const std::int32_t a = ini.ReadInteger(section, key, 17);
    const std::int32_t b = ini.ReadInteger(section, key, -4);
    if (!found) {
        Check(a == 17 && b == -4, "ReadInteger of a missing key is not the default");
    } else if (const auto plain = PlainDecimal(Trim(*found))) {
        Check(a == *plain && b == *plain, "ReadInteger misreads a plain decimal");
    } else if (!HasDigit(*found)) {
        Check(a == 17 && b == -4, "ReadInteger of text without digits is not the default");
    } else {
        Check(a == b || (a == 17 && b == -4), "ReadInteger depends on the default for a number it took");
    }

    const bool t = ini.ReadBool(section, key, true);
    const bool f = ini.ReadBool(section, key, false);
    const std::string_view trimmed = found ? Trim(*found) : std::string_view{};
    if (!found) {
        Check(t && !f, "ReadBool of a missing key is not the default");
    } else if (trimmed == "1" || trimmed == "0") {
        Check(t == (trimmed == "1") && f == t, "ReadBool misreads 1 or 0");
    } else {
        Check(t == f || (t && !f), "ReadBool depends on the default for a value it took");
    }
}

// The bytes Serialize must give for a file that was parsed and not changed: the same lines, each
// ended by CR LF, in code units of `unit` bytes (little- or big-endian for UTF-16).
std::string NormalizedLineEnds(std::string_view text, std::size_t unit, bool bigEndian) {
    const auto unitAt = [&](std::size_t i) -> std::uint32_t {
        if (unit == 1) {
            return static_cast<unsigned char>(text[i]);
        }
        const auto b0 = static_cast<unsigned char>(text[i]);
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    };
    std::string crlf;
    for (char c : {'\r', '\n'}) {
        if (unit == 2 && bigEndian) {
            crlf += '\0';
        }
        crlf += c;
        if (unit == 2 && !bigEndian) {
            crlf += '\0';
        }
    }
    const std::size_t end = text.size() - text.size() % unit; // a final odd byte holds no character
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < end; i += unit) {
        const std::uint32_t u = unitAt(i);
        if (u != '\r' && u != '\n') {
            continue;
        }
        out.append(text.substr(start, i - start)).append(crlf);
        if (u == '\r' && i + unit < end && unitAt(i + unit) == '\n') {
            i += unit;
        }
        start = i + unit;
    }
    if (start < end) {
        out.append(text.substr(start, end - start)).append(crlf);
    }
    return out;
}

std::string ExpectedUntouchedBytes(std::string_view content) {
    if (content.starts_with(kUtf8Bom)) {
        return std::string(kUtf8Bom) + NormalizedLineEnds(content.substr(3), 1, false);
    }
    if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF")) {
        const bool bigEndian = content[0] == '\xFE';
        return std::string(content.substr(0, 2)) + NormalizedLineEnds(content.substr(2), 2, bigEndian);
    }
    return NormalizedLineEnds(content, 1, false);
}

// Strict UTF-8 (no surrogates): what a UTF-16 file can hold and give back unchanged.
bool IsStrictUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
        const auto tail = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
        const unsigned b0 = b(i);
        if (b0 < 0x80) {
            i += 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF && tail(i + 1)) {
            i += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF && tail(i + 1) && tail(i + 2) && (b0 != 0xE0 || b(i + 1) >= 0xA0) &&
                   (b0 != 0xED || b(i + 1) < 0xA0)) {
            i += 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4 && tail(i + 1) && tail(i + 2) && tail(i + 3) &&
                   (b0 != 0xF0 || b(i + 1) >= 0x90) && (b0 != 0xF4 || b(i + 1) < 0x90)) {
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Whether a read of (section, key) must give `value` back exactly after the write, by the
// header's rules: names are compared untrimmed against trimmed text, a section name ends at the
// first ']', a key at the first '=', a trimmed line starting with '[' is a header, and a value
// loses surrounding blanks and one quote at each end.
bool ReadsBackExactly(const TIniFile& ini, std::string_view section, std::string_view key, std::string_view value) {
    const bool sectionOk = Trim(section) == section && section.find(']') == std::string_view::npos;
    const bool keyOk = Trim(key) == key && key.find('=') == std::string_view::npos && !key.starts_with('[');
    const bool valueOk = Trim(value) == value && !value.starts_with('"') && !value.ends_with('"');
    const bool encodable = ini.encoding() == TIniFile::Encoding::Utf8 ||
                           (IsStrictUtf8(section) && IsStrictUtf8(key) && IsStrictUtf8(value));
    return sectionOk && keyOk && valueOk && encodable;
}

struct Write {
    std::string section, key, value;
    bool integer = false;
    std::int32_t number = 0;
};

std::vector<std::string> SectionsOf(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        if (IsHeader(Trim(line))) {
            names.emplace_back(HeaderName(Trim(line)));
        }
    }
    return names;
}

std::vector<std::string> KeysOf(const std::vector<std::string>& lines, std::string_view section) {
    std::vector<std::string> keys;
    bool inSection = false;
    for (const std::string& line : lines) {
        const std::string_view trimmed = Trim(line);
        if (IsHeader(trimmed)) {
            inSection = SameName(HeaderName(trimmed), section);
        } else if (inSection && trimmed.find('=') != std::string_view::npos) {
            keys.emplace_back(KeyOf(trimmed));
        }
    }
    return keys;
}

Write DecodeWrite(const std::vector<std::string>& lines, std::string_view params, std::uint32_t hash, bool given) {
    const auto byteAt = [&](std::size_t i) -> unsigned { return i < params.size() ? params[i] & 0xFF : 0; };
    const unsigned flags = given ? byteAt(0) : 3;
    const unsigned sectionLength = given ? byteAt(1) : hash & 0xFF;
    const unsigned keyLength = given ? byteAt(2) : hash >> 8 & 0xFF;
    std::string_view rest = params.substr(std::min<std::size_t>(params.size(), 3));
    Write w;
    w.section = rest.substr(0, sectionLength);
    rest.remove_prefix(std::min<std::size_t>(rest.size(), sectionLength));
    w.key = rest.substr(0, keyLength);
    rest.remove_prefix(std::min<std::size_t>(rest.size(), keyLength));
    w.value = given ? std::string(rest) : "C:\\Aldfaer\\sub dir";

    if (flags & 1) {
        const auto sections = SectionsOf(lines);
        w.section = sections.empty() ? "Window" : sections[sectionLength % sections.size()];
    }
    if (flags & 2) {
        const auto keys = KeysOf(lines, w.section);
        w.key = keys.empty() ? "Top" : keys[keyLength % keys.size()];
    }
    if (flags & 4) {
        w.integer = true;
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 4 && i < w.value.size(); ++i) {
            bits |= static_cast<std::uint32_t>(w.value[i] & 0xFF) << (8 * i);
        }
        w.number = static_cast<std::int32_t>(bits);
        w.value = std::to_string(w.number);
    }
    return w;
}

std::uint32_t Fnv1a(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return h;
}

// Longest common prefix and (not overlapping it) suffix of two line lists.
std::pair<std::size_t, std::size_t> CommonEnds(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t limit = std::min(a.size(), b.size());
    std::size_t p = 0;
    while (p < limit && a[p] == b[p]) {
        ++p;
    }
    std::size_t s = 0;
    while (p + s < limit && a[a.size() - 1 - s] == b[b.size() - 1 - s]) {
        ++s;
    }
    return {p, s};
}

const char* const kFixedReads[][2] = {
    {"Window", "Top"},
    {"Window", "Left"},
    {"Options", "cAldfaerMap"},
    {"WindowH", "mnSelected"},
    {"WindowH", "mnAllemaal"},
    {"Options", "GrKl"},
    {"", ""},
    {"window", "TOP"},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/morvane-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("cannot make a temporary folder");
    }
    g_path = pattern + "/Morvane.ini";
    static const std::string folder = pattern;
    std::atexit([] {
        std::remove(g_path.c_str());
        rmdir(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = input.rfind(kMarker);
    const bool given = mark != std::string_view::npos;
    const std::string_view content = given ? input.substr(0, mark) : input;
    const std::string_view params = given ? input.substr(mark + kMarker.size()) : std::string_view{};

    TIniFile ini = TIniFile::FromBytes(g_path, content);
    Check(ini.Serialize() == ExpectedUntouchedBytes(content), "an untouched file does not serialize to its own lines");

    const Write w = DecodeWrite(ini.Lines, params, Fnv1a(input), given);
    const std::vector<std::string> before = ini.Lines;
    std::vector<std::pair<std::string, std::string>> reads;
    for (const auto& [s, k] : kFixedReads) {
        reads.emplace_back(s, k);
    }
    reads.emplace_back(w.section, w.key);
    if (const auto sections = SectionsOf(before); !sections.empty()) {
        const std::string& s = sections[w.value.size() % sections.size()];
        const auto keys = KeysOf(before, s);
        reads.emplace_back(s, keys.empty() ? std::string("Top") : keys[w.key.size() % keys.size()]);
    }
    std::vector<std::optional<std::string>> valuesBefore;
    for (const auto& [s, k] : reads) {
        CheckReads(ini, s, k);
        valuesBefore.push_back(ini.FindValue(s, k));
    }

    ini.ClearAttributes = false;
    if (w.integer) {
        ini.WriteInteger(w.section, w.key, w.number);
    } else {
        ini.WriteString(w.section, w.key, w.value);
    }
    // A line break in the section, key or value would end its line early: such a write is refused
    // and changes nothing.
    const bool breaks = HasLineBreak(w.section) || HasLineBreak(w.key) || (!w.integer && HasLineBreak(w.value));
    if (breaks) {
        Check(ini.lastSaveFailed() && ini.Lines == before, "a write with a line break was not refused");
        return 0;
    }
    Check(!ini.lastSaveFailed(), "the save failed");
    std::string saved;
    Check(morvane::platform::ReadWholeFile(g_path, saved, morvane::kMaxSettingsFileBytes) ==
                  morvane::platform::ReadResult::Ok &&
              saved == ini.Serialize(),
          "the saved file is not what Serialize gives");
    const TIniFile fresh(g_path);

    // Every line the write did not touch comes back: at most one line of the file is replaced.
    const auto [prefix, suffix] = CommonEnds(before, fresh.Lines);
    Check(before.size() - prefix - suffix <= 1, "a write changed lines it did not touch");
    Check(fresh.Lines.size() - prefix - suffix <= 2, "a write added more than a header and a key line");
    const bool exact = ReadsBackExactly(ini, w.section, w.key, w.value);
    if (ini.encoding() == TIniFile::Encoding::Utf8 || exact) {
        Check(fresh.Lines == ini.Lines, "a fresh read differs from the lines that were saved");
    }
    Check(fresh.encoding() == ini.encoding() && fresh.hasBom() == ini.hasBom(), "the encoding changed on save");
    if (!exact) {
        return 0;
    }
    Check(fresh.FindValue(w.section, w.key) == w.value, "the written value does not read back");
    if (w.integer) {
        Check(fresh.ReadInteger(w.section, w.key, w.number ^ 1) == w.number, "the written integer does not read back");
    }
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const auto& [s, k] = reads[i];
        CheckReads(fresh, s, k);
        if (!(SameName(s, w.section) && SameName(k, w.key))) {
            Check(fresh.FindValue(s, k) == valuesBefore[i], "a write changed the value of another key");
        }
    }
    return 0;
}
