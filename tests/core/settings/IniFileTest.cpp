// TIniFile against real files: what a write leaves on disk, and what a failed read or save leaves alone.

#include "core/settings/MyIniFiles.h"

#include "core/platform/ReadLimits.h"

#include "TestFiles.h"
#include "tests/support/PosixFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace morvane {
namespace {

namespace fs = std::filesystem;
using test::ModeOf;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

std::string Utf16LE(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(IniFile, FirstRunWritesEightLinesWithCrLf) {
    TempFolder dir;
    const std::string path = dir / "Morvane.ini";
    TIniFile ini(path);
    EXPECT_TRUE(ini.Lines.empty());
    ini.WriteInteger("Window", "Top", 25);
    ini.WriteInteger("Window", "Left", -8);
    ini.WriteString("Options", "cAldfaerMap", "C:\\Aldfaer");
    ini.WriteBool("Options", "mnSelected", true);
    ini.WriteBool("Options", "mnAllemaal", false);
    ini.WriteBool("Options", "GrKl", true);
    EXPECT_EQ(ReadBytes(path), "[Window]\r\nTop=25\r\nLeft=-8\r\n[Options]\r\ncAldfaerMap=C:\\Aldfaer\r\n"
                               "mnSelected=1\r\nmnAllemaal=0\r\nGrKl=1\r\n");
    EXPECT_EQ(dir.Listing(), "Morvane.ini;");
}

TEST(IniFile, WriteIntegerText) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {-1, "-1"}, {INT32_MIN, "-2147483648"}, {INT32_MAX, "2147483647"}};
    TempFolder dir;
    const std::string path = dir / "s.ini";
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        TIniFile(path).WriteInteger("A", "k", value);
        EXPECT_EQ(ReadBytes(path), "[A]\r\nk=" + std::string(text) + "\r\n");
        EXPECT_EQ(TIniFile(path).ReadInteger("A", "k", 12345), value);
    }
}

TEST(IniFile, Utf16FileKeepsEveryOtherLineThroughAWrite) {
    TempFolder dir;
    const std::string path = dir / "s.ini";
    const std::string original = test::Fixture("utf16le_bom.ini");
    WriteBytes(path, original);

    TIniFile(path).WriteInteger("Window", "Top", 99);

    std::string expected = original;
    const std::string oldLine = Utf16LE("Top=10");
    expected.replace(expected.find(oldLine), oldLine.size(), Utf16LE("Top=99"));
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST(IniFile, LfFileKeepsItsCommentAndGetsCrLf) {
    TempFolder dir;
    const std::string path = dir / "s.ini";
    WriteBytes(path, test::Fixture("lf_comment.ini"));

    TIniFile(path).WriteString("Options", "GrKl", "1");

    EXPECT_EQ(ReadBytes(path),
              "; instellingen van Morvane\r\n[Window]\r\nTop=10\r\nLeft=20\r\n[Options]\r\nGrKl=1\r\n");
}

TEST(IniFile, WindowsPathWritesAndReadsBackUnchanged) {
    TempFolder dir;
    const std::string path = dir / "s.ini";
    const std::string folder = "C:\\Aldfaer\\sub dir";
    TIniFile(path).WriteString("Options", "cAldfaerMap", folder);
    EXPECT_EQ(ReadBytes(path), "[Options]\r\ncAldfaerMap=" + folder + "\r\n");
    EXPECT_EQ(TIniFile(path).ReadString("Options", "cAldfaerMap", ""), folder);
}

TEST(IniFile, ReadOnlyFileIsMadeWritableBySaveUnlessAttributesAreLeftAlone) {
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "ClearAttributes" : "attributes left alone");
        TempFolder dir;
        const std::string path = dir / "s.ini";
        WriteBytes(path, "[A]\r\nk=1\r\n");
        chmod(path.c_str(), 0444);

        TIniFile ini(path);
        ini.ClearAttributes = clear;
        ini.WriteString("A", "k", "2");

        // As root the replace succeeds either way; the bits show whether the attributes were cleared first.
        EXPECT_EQ(ReadBytes(path), "[A]\r\nk=2\r\n");
        EXPECT_EQ(ModeOf(path), clear ? 0644u : 0444u);
    }
}

// A save that would write the bytes already there writes nothing: the file keeps its inode (a replace
// makes a new one) and, read-only, its bits. A save after a real change writes, and the next
// unchanged save again writes nothing.
TEST(IniFile, SaveWritesOnlyWhenTheBytesWouldChange) {
    TempFolder dir;
    const std::string path = dir / "s.ini";
    WriteBytes(path, "; kept\r\n[A]\r\nk=1\r\n");
    chmod(path.c_str(), 0444);
    const auto inode = [&path] {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        return st.st_ino;
    };
    const ino_t first = inode();

    TIniFile ini(path);
    ini.SetValue("A", "k", "1");
    ini.Save();
    EXPECT_FALSE(ini.lastSaveFailed());
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(ModeOf(path), 0444u);

    ini.WriteString("A", "k", "2");
    EXPECT_EQ(ReadBytes(path), "; kept\r\n[A]\r\nk=2\r\n");
    const ino_t second = inode();
    EXPECT_NE(second, first);
    ini.Save();
    EXPECT_EQ(inode(), second);
    EXPECT_FALSE(ini.lastSaveFailed());
}

// An existing path that cannot be read at creation: a folder stands in for a locked file, since
// root reads every regular file. The folder is then swapped for a file to show the object never
// writes, not merely that the write fails.
TEST(IniFile, UnreadableFileIsNeverOverwritten) {
    TempFolder dir;
    const std::string path = dir / "s.ini";
    fs::create_directory(path);

    TIniFile ini(path);
    EXPECT_FALSE(ini.canSave());
    EXPECT_EQ(ini.ReadInteger("Window", "Top", 25), 25);

    fs::remove(path);
    WriteBytes(path, "[Window]\r\nTop=1\r\n");
    chmod(path.c_str(), 0444);
    ini.WriteInteger("Window", "Top", 2);

    EXPECT_EQ(ini.Lines, (std::vector<std::string>{"[Window]", "Top=2"}));
    EXPECT_EQ(ReadBytes(path), "[Window]\r\nTop=1\r\n");
    EXPECT_EQ(ModeOf(path), 0444u) << "the attributes must not be touched either";
    EXPECT_EQ(dir.Listing(), "s.ini;");
}

// Saves that fail even for root. The old content (or the thing in the file's way) must stay as it
// was, nothing may be thrown, no temporary file may stay behind, and Lines keeps the write.
TEST(IniFile, FailedSaveLeavesEverythingAsItWas) {
    TempFolder dir;
    WriteBytes(dir / "plain", "not a folder\r\n");
    fs::create_directory(dir / "folder.ini");
    WriteBytes(dir / "folder.ini/inside", "x");
    WriteBytes(dir / "full.ini", "[A]\r\nk=old\r\n");
    const std::string listing = dir.Listing();

    struct Case {
        const char* name;
        std::string path;
        bool limitFileSize;
    };
    const Case cases[] = {
        {"folder missing", dir / "missing/s.ini", false},
        {"parent is a regular file", dir / "plain/s.ini", false},
        {"an existing folder in the file's place", dir / "folder.ini", false},
        {"disk full while writing", dir / "full.ini", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // FromBytes, so that the folder case gets to the save instead of stopping at an unreadable file.
        TIniFile ini = TIniFile::FromBytes(c.path, "[A]\r\nk=old\r\n");
        ini.SetValue("A", "k", std::string(200, 'n'));
        {
            std::optional<test::FileSizeLimit> limit;
            if (c.limitFileSize) {
                limit.emplace(64);
            }
            EXPECT_NO_THROW(ini.Save());
        }
        EXPECT_TRUE(ini.lastSaveFailed());
        EXPECT_EQ(ini.Lines.back(), "k=" + std::string(200, 'n'));
        EXPECT_EQ(dir.Listing(), listing);
        EXPECT_EQ(ReadBytes(dir / "plain"), "not a folder\r\n");
        EXPECT_EQ(ReadBytes(dir / "folder.ini/inside"), "x");
        EXPECT_EQ(ReadBytes(dir / "full.ini"), "[A]\r\nk=old\r\n");
    }
}

TEST(IniFile, SaveAfterAFailedSaveWritesTheWholeList) {
    TempFolder dir;
    const std::string path = dir / "s.ini";
    WriteBytes(path, "[A]\r\nk=old\r\n");
    TIniFile ini(path);
    {
        test::FileSizeLimit limit(16);
        ini.WriteString("A", "k", "longer than the limit");
    }
    EXPECT_EQ(ReadBytes(path), "[A]\r\nk=old\r\n");
    EXPECT_TRUE(ini.lastSaveFailed());
    ini.WriteString("B", "j", "1");
    EXPECT_FALSE(ini.lastSaveFailed());
    EXPECT_EQ(ReadBytes(path), "[A]\r\nk=longer than the limit\r\n[B]\r\nj=1\r\n");
}

// A folder whose name holds a line break (legal on Linux) is not saved: its line keeps the old
// value, the file keeps its lines, the failure is reported, and the writes after it go through.
TEST(IniFile, ValueWithALineBreakLeavesTheFileAndLaterWritesAlone) {
    TempFolder dir;
    const std::string path = dir / "s.ini";
    WriteBytes(path, "[Options]\r\ncAldfaerMap=/home/an/Aldfaer\r\n");
    TIniFile ini(path);

    ini.WriteString("Options", "cAldfaerMap", "/home/an/Ald\nfaer");
    EXPECT_TRUE(ini.lastSaveFailed());
    EXPECT_EQ(ReadBytes(path), "[Options]\r\ncAldfaerMap=/home/an/Aldfaer\r\n");

    ini.WriteBool("Options", "GrKl", true);
    EXPECT_FALSE(ini.lastSaveFailed());
    EXPECT_EQ(ReadBytes(path), "[Options]\r\ncAldfaerMap=/home/an/Aldfaer\r\nGrKl=1\r\n");
    EXPECT_EQ(TIniFile(path).ReadString("Options", "cAldfaerMap", ""), "/home/an/Aldfaer");
}

// A file past the size limit is not read, and no save replaces it with the few keys written since.
TEST(IniFile, FilePastTheLimitIsNeverOverwritten) {
    TempFolder dir;
    const std::string path = dir / "s.ini";
    const std::string big = "[Window]\r\nTop=1\r\n" + std::string(kMaxSettingsFileBytes, ';');
    WriteBytes(path, big);

    TIniFile ini(path);
    EXPECT_FALSE(ini.canSave());
    EXPECT_TRUE(ini.Lines.empty());
    EXPECT_EQ(ini.ReadInteger("Window", "Top", 25), 25);
    ini.WriteInteger("Window", "Top", 2);
    EXPECT_TRUE(ini.lastSaveFailed());
    EXPECT_TRUE(ReadBytes(path) == big) << "the file was rewritten"; // too large to print
    EXPECT_EQ(dir.Listing(), "s.ini;");
}

} // namespace
} // namespace morvane
