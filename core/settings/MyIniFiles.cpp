/*
 * Reads an INI file into a list of UTF-8 lines, looks up and edits keys there, and writes the list
 * back in the encoding it came in. The constructor fills Lines through Parse; FindValue and
 * SetValue scan them with the same helpers, so a key that one finds the other replaces. Save turns
 * Lines back into bytes with Serialize and compares them with onDisk_ to skip needless writes. The
 * Read methods build on FindValue, the Write methods on SetValue followed by Save. An object that
 * could not read its file keeps canSave_ false and still works in memory.
 */
#include "core/settings/MyIniFiles.h"

#include "core/platform/Platform.h"
#include "core/platform/Utf8.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace morvane {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

// The casts matter where char is signed: bytes from 0x80 up would be negative, count as 32 or
// less, and be cut from the ends of UTF-8 text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) {
        s.remove_prefix(1);
    }
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) {
        s.remove_suffix(1);
    }
    return s;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Independent of the locale, and bytes of multi-byte characters pass unchanged, so accented
// letters match only in the same case.
char FoldAsciiLetter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAsciiLetter(a[i]) != FoldAsciiLetter(b[i])) {
            return false;
        }
    }
    return true;
}

// `trimmed` is a trimmed line that begins with '['.
std::string_view SectionName(std::string_view trimmed) {
    // In "[ Main ]" the ']' is at 7, so the six characters from 1 on are taken and trimmed to
    // "Main".
    const auto close = trimmed.find(']');
    return close == std::string_view::npos ? std::string_view{} : Trim(trimmed.substr(1, close - 1));
}

// Key and raw value of a trimmed key line; a line without '=' has an empty key and no value.
std::pair<std::string_view, std::string_view> SplitKeyLine(std::string_view trimmed) {
    // Only the first '=' splits, so "a=b=c" has the key "a" and the value "b=c".
    const auto eq = trimmed.find('=');
    if (eq == std::string_view::npos) {
        return {};
    }
    return {Trim(trimmed.substr(0, eq)), trimmed.substr(eq + 1)};
}

// Takes one optional sign and then digits only; nothing comes back for an empty text, a lone sign,
// any other character or a value outside 32 bits.
std::optional<std::int32_t> ParseInt32(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        // Tested after every digit, so a long row of digits ends here before the 64-bit sum can
        // overflow. Exactly 2147483648 still passes, because it is valid with a minus sign;
        // without one the check after the loop refuses it.
        if (magnitude > std::int64_t{1} << 31) {
            return std::nullopt;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// UTF-16 to UTF-8. A surrogate without its partner becomes its own three-byte sequence (as in
// WTF-8), so it is written back unchanged. A final odd byte holds no character and is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    const auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    };
    const std::size_t count = bytes.size() / 2;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < count; ++i) {
        char32_t cp = unitAt(i);
        // A high surrogate joins the unit after it only when that is a low one: D83D DE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600. Otherwise the unit goes out alone and the next is
        // looked at by itself.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count) {
            const std::uint32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// UTF-8 to UTF-16. Bytes that are no valid UTF-8 (only possible in text a caller wrote) become U+FFFD.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    const auto put = [&](std::uint32_t unit) {
        const auto hi = static_cast<char>(unit >> 8);
        const auto lo = static_cast<char>(unit & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (std::size_t i = 0; i < text.size();) {
        // A lone surrogate read from UTF-16 goes back as it came.
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(text, i, cp, Surrogates::Allowed);
        if (length == 0) {
            put(0xFFFD);
            // Moves on by a single byte, so valid text right after a bad byte is still decoded.
            ++i;
            continue;
        }
        i += length;
        // Reverses the joining in Utf16ToUtf8: 0x1F600 less 0x10000 is 0xF600, whose upper part
        // 0x3D gives D83D and lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

} // namespace

TIniFile::TIniFile(std::string fileName, std::size_t maxBytes) : FileName(std::move(fileName)) {
    try {
        std::string bytes;
        switch (platform::ReadWholeFile(FileName, bytes, maxBytes)) {
        case platform::ReadResult::Ok:
            // Parse has to run before the bytes are moved away, since it reads them through a
            // view; Lines holds its own copies.
            Parse(bytes);
            onDisk_ = std::move(bytes);
            return;
        // A missing file is no failure: canSave_ stays true, and with onDisk_ unset the first Save
        // creates the file.
        case platform::ReadResult::Missing:
            return;
        case platform::ReadResult::Failed:
            break;
        }
    } catch (const std::bad_alloc&) {
        // A file of nothing but line breaks makes many more bytes of Lines than it has itself.
    } catch (const std::length_error&) {
    }
    // Saving would replace a file we never saw with the few keys written here.
    Lines.clear();
    Lines.shrink_to_fit();
    // Parse may have set the encoding and the mark before memory ran out, so both go back to their
    // defaults.
    encoding_ = Encoding::Utf8;
    bom_ = false;
    // Nothing sets this back to true, so the object stays unable to save for as long as it lives.
    canSave_ = false;
}

// Reads no file and leaves onDisk_ unset, so the first Save writes even when nothing was changed.
TIniFile TIniFile::FromBytes(std::string fileName, std::string_view content) {
    TIniFile ini;
    ini.FileName = std::move(fileName);
    ini.Parse(content);
    return ini;
}

void TIniFile::Parse(std::string_view content) {
    // Declared out here because `text` may point into it until the last line has been copied.
    std::string decoded;
    std::string_view text = content;
    if (content.starts_with(kUtf8Bom)) {
        bom_ = true;
        text.remove_prefix(kUtf8Bom.size());
    } else if (content.starts_with(kUtf16LEBom) || content.starts_with(kUtf16BEBom)) {
        bom_ = true;
        const bool bigEndian = content.starts_with(kUtf16BEBom);
        encoding_ = bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
        decoded = Utf16ToUtf8(content.substr(2), bigEndian);
        text = decoded;
    }

    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        Lines.emplace_back(text.substr(start, i - start));
        // CR LF counts as one line end; without this step every such line would be followed by an
        // empty one.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    // Keeps a last line that has no line end. After a final line end nothing is left, so no empty
    // line is added.
    if (start < text.size()) {
        Lines.emplace_back(text.substr(start));
    }
}

std::optional<std::string> TIniFile::FindValue(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (const std::string& line : Lines) {
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty()) {
            continue;
        }
        if (trimmed.front() == '[') {
            // Set anew at each header, so when a section occurs several times, its later blocks
            // are searched too and the first match in the file wins.
            inSection = SameName(SectionName(trimmed), section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        const auto [lineKey, rawValue] = SplitKeyLine(trimmed);
        if (!SameName(lineKey, key)) {
            continue;
        }
        std::string_view value = Trim(rawValue);
        // Each end is handled by itself, so a quote on one side only is removed as well. Spaces
        // inside the quotes stay: a value of " a " in quotes keeps both.
        if (value.starts_with('"')) {
            value.remove_prefix(1);
        }
        if (value.ends_with('"')) {
            value.remove_suffix(1);
        }
        return std::string(value);
    }
    return std::nullopt;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
    return FindValue(section, key).value_or(def);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const {
    const std::string text = ReadString(section, key, std::to_string(def));
    // Trimmed again because quotes may have protected spaces around the number. Text that is no
    // 32-bit number gives the default, just as a missing key does.
    return ParseInt32(Trim(text)).value_or(def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // "-1" stands for a missing key: it is neither "1" nor "0", so it ends at the default, as does
    // a value such as "true".
    const std::string text = ReadString(section, key, "-1");
    const std::string_view trimmed = Trim(text);
    if (trimmed == "1") {
        return true;
    }
    if (trimmed == "0") {
        return false;
    }
    return def;
}

bool TIniFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    // Checked before anything is touched, so a refusal leaves Lines as they were.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        return false;
    }
    std::string newLine;
    newLine.append(key).append("=").append(value);

    bool inSection = false;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        const std::string_view trimmed = Trim(Lines[i]);
        if (trimmed.empty()) {
            continue;
        }
        if (trimmed.front() == '[') {
            // A second header of the same name right after the block does not end the search; only
            // a header with another name does.
            if (SameName(SectionName(trimmed), section)) {
                inSection = true;
            } else if (inSection) {
                // The first block of the section ends without the key: the key goes there, so
                // reads find it before any later repeat of the section.
                Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(i), std::move(newLine));
                return true;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        const std::string_view lineKey = SplitKeyLine(trimmed).first;
        if (SameName(lineKey, key)) {
            // Built apart because `lineKey` points into the line being replaced. The file's
            // spelling of the key is kept, but indentation and the spaces around '=' go: "  Width
            // = 5" becomes "Width=9".
            std::string replaced;
            replaced.append(lineKey).append("=").append(value);
            Lines[i] = std::move(replaced);
            return true;
        }
    }
    // The end was reached without the key. If the section was found, it is the last one, so the
    // key can simply follow; if not, its header goes in first.
    if (!inSection) {
        std::string header = "[";
        header.append(Trim(section)).append("]");
        Lines.push_back(std::move(header));
    }
    Lines.push_back(std::move(newLine));
    return true;
}

std::string TIniFile::Serialize() const {
    std::string text;
    for (const std::string& line : Lines) {
        // Every line gets CR LF, the last one too. A file with bare LF ends therefore differs from
        // onDisk_, and the next Save rewrites it even when no key changed.
        text.append(line).append("\r\n");
    }
    switch (encoding_) {
    case Encoding::Utf16LE:
        return std::string(bom_ ? kUtf16LEBom : "") + Utf8ToUtf16(text, false);
    case Encoding::Utf16BE:
        return std::string(bom_ ? kUtf16BEBom : "") + Utf8ToUtf16(text, true);
    case Encoding::Utf8:
        break;
    }
    return bom_ ? std::string(kUtf8Bom) + text : text;
}

void TIniFile::Save() {
    if (!canSave_) {
        lastSaveFailed_ = true;
        return;
    }
    std::string text = Serialize();
    // An unset onDisk_ equals no text, so a file whose bytes are unknown is written.
    if (onDisk_ == text) {
        lastSaveFailed_ = false;
        return;
    }
    if (ClearAttributes) {
        // Clears read-only, hidden and system so the write below can go through; a file that does
        // not exist yet simply fails here.
        platform::SetFileAttributes(FileName, platform::kArchive);
    }
    lastSaveFailed_ = !platform::ReplaceFileContents(FileName, text);
    // After a failure the bytes on disk count as unknown, so the next Save tries again instead of
    // skipping.
    if (lastSaveFailed_) {
        onDisk_.reset();
    } else {
        onDisk_ = std::move(text);
    }
}

// Rewrites the whole file for a single key when the text changed; for several keys use the Set
// calls and one Save. When the file could not be read, Lines still take the value and later reads
// see it.
void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!SetValue(section, key, value)) {
        lastSaveFailed_ = true;
        return;
    }
    Save();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    // ReadBool knows just these two texts, so both sides have to change together.
    WriteString(section, key, value ? "1" : "0");
}

// The decimal text of any 32-bit value, the lowest one included, is read back unchanged by
// ParseInt32.
bool TIniFile::SetInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return SetValue(section, key, std::to_string(value));
}

bool TIniFile::SetBool(std::string_view section, std::string_view key, bool value) {
    return SetValue(section, key, value ? "1" : "0");
}

} // namespace morvane
