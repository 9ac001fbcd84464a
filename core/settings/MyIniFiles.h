#pragma once

// TIniFile: Morvane's own INI class. It keeps the file as a list of lines, looks keys up by
// scanning them, edits single lines in place and rewrites the whole file after every write, so
// every line it does not change (comments, other sections, their order) survives byte for byte.
//
// Terms used below:
//  - trimming removes every character with a code of 32 or less from both ends;
//  - a header line is a line that, trimmed, begins with '['; its section name is the text between
//    that '[' and the first ']' of the trimmed line, trimmed (empty when there is no ']');
//  - a key line is any other non-empty trimmed line; its key is the text before its first '=',
//    trimmed (empty without '='), its value the text after that '=';
//  - two names are equal when they are equal after folding a-z to upper case (nothing else folds).
//    The names a caller passes are compared as given, untrimmed.
//  - blank lines and lines before the first header are kept but never match.
//
// Encoding: a UTF-8, UTF-16LE or UTF-16BE byte-order mark selects that encoding (and is written
// back); without one the bytes are UTF-8 and are carried through unchanged even when they are not
// valid UTF-8. Lines end at CR, LF or CR LF; saves end every line with CR LF.
//
// Failures are never thrown: a missing file reads as empty; a file that exists but cannot be read
// (no access, no regular file, larger than the limit the object was made with, no memory for it)
// gives defaults and is never overwritten by this object; a failed save leaves the old file as it
// was (the new content goes to a temporary file that replaces the old one in one step).
//
// Line breaks: a section, key or value holding CR or LF would end its line early and add lines the
// file never had, so such a write is refused and changes nothing.

#include "core/platform/ReadLimits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

class TIniFile {
public:
    enum class Encoding { Utf8, Utf16LE, Utf16BE };

    // Reads the file, treating one of more than `maxBytes` bytes as unreadable.
    explicit TIniFile(std::string fileName, std::size_t maxBytes = kMaxSettingsFileBytes);
    // Parses `content` as if it had been read from `fileName` (which is used only by saves).
    static TIniFile FromBytes(std::string fileName, std::string_view content);

    // The value of the first matching key line (trimmed, one surrounding quote removed at each end),
    // or nothing when no key line matches.
    std::optional<std::string> FindValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Set and save; a refused write (see line breaks above) saves nothing and counts as a failed save.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Edit Lines without saving, so several keys can go to disk in one save. False, with Lines
    // unchanged, when a name or the value holds CR or LF. Values are written as the Write calls do.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool SetInteger(std::string_view section, std::string_view key, std::int32_t value);
    bool SetBool(std::string_view section, std::string_view key, bool value);
    // Writes Lines to FileName (after clearing the file's attributes to archive only when
    // ClearAttributes is set). Does nothing for an object whose file could not be read, and nothing,
    // successfully, when the file would come out byte-identical to what this object last read from
    // it or wrote to it: an exit that changed no setting touches no disk.
    void Save();
    // The file as Save writes it.
    std::string Serialize() const;

    bool ClearAttributes = true;
    std::string FileName;
    std::vector<std::string> Lines;

    Encoding encoding() const { return encoding_; }
    bool hasBom() const { return bom_; }
    // False when the file existed but could not be read at creation.
    bool canSave() const { return canSave_; }
    // Whether the last save (or write) left the file as it was: the save failed, the write was
    // refused, or the file could not be read at creation. Callers go on either way; this only lets
    // them tell someone why their settings were not kept.
    bool lastSaveFailed() const { return lastSaveFailed_; }

private:
    TIniFile() = default;
    void Parse(std::string_view content);

    Encoding encoding_ = Encoding::Utf8;
    bool bom_ = false;
    bool canSave_ = true;
    bool lastSaveFailed_ = false;
    // The file's bytes as this object last read or wrote them; nothing when unknown (missing, or
    // parsed from memory).
    std::optional<std::string> onDisk_;
};

} // namespace morvane
