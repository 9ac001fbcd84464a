// The register of trees as a file: its text, what a damaged or foreign file gives, its bound.

#include "core/session/TreeRegister.h"

#include "tests/support/FileTimes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::test {
namespace {

// 2024-12-05 22:55:54.123456789 UTC, counted by hand: 1733439354 s after 1970.
const ExactFileTime kChange{133'779'129'541'234'567, 89};
// The ticks count 100 ns, so their last seven digits, 1234567, give .1234567 s; the 89 ns beyond
// them complete the nine digits.
const std::string kChangeText = "2024-12-05T22:55:54.123456789Z";
// 1601-01-01 00:00:00.000000100 UTC, the first tick.
const ExactFileTime kFirstTick{1, 0};
const std::string kFirstTickText = "1601-01-01T00:00:00.000000100Z";

// Size, hash and last change are the same for each path, so trees differ only by path and time of
// recording.
RegisteredTree Tree(const std::string& path, FileTime recordedAt = kChange.ticks) {
    return {path, {1234, 0x0123456789abcdefULL}, kChange, recordedAt};
}

// Keeps the register's order, so a comparison with it checks the order as well as which lines were
// taken.
std::vector<std::string> Paths(const TreeRegister& reg) {
    std::vector<std::string> paths;
    for (const RegisteredTree& tree : reg.trees()) {
        paths.push_back(tree.path);
    }
    return paths;
}

// Fixes the exact text, since registers already on disk must stay readable, and then checks that
// parsing it gives the same trees.
TEST(TreeRegister, TextAndRoundTrip) {
    TreeRegister reg;
    reg.Record(Tree(R"(C:\Stambomen\Familie.aldfaer)"));
    // A path with the bytes that would break a line or a field, the percent sign of the escapes,
    // and two bytes that are no valid UTF-8. The first kinds are escaped, as \n to %0A and % to
    // %25; the last two go through as they are.
    reg.Record({"/a\nb%c\td\r\x7f\xff\xfe.aldf", {0, 0}, kFirstTick, 1});
    const std::string text = reg.Serialize();
    // The fields are kind, size, hash in 16 digits, last change, time of recording and path. The
    // time of recording has ticks only, so the same moment ends in 700 there and in 789 as last
    // change.
    EXPECT_EQ(text, "Morvane stambomen 1\n"
                    "tree\t1234\t0123456789abcdef\t" +
                        kChangeText +
                        "\t2024-12-05T22:55:54.123456700Z\tC:\\Stambomen\\Familie.aldfaer\n"
                        "tree\t0\t0000000000000000\t" +
                        kFirstTickText + "\t" + kFirstTickText + "\t/a%0Ab%25c%09d%0D%7F\xff\xfe.aldf\n");
    EXPECT_EQ(TreeRegister::Parse(text).trees(), reg.trees());
}

// A wrong first line makes the whole file count for nothing, while a bad line further on costs
// only itself. Several cases therefore put a good line after the bad one and expect it to survive.
TEST(TreeRegister, WhatADamagedOrForeignFileGives) {
    const std::string header = "Morvane stambomen 1\n";
    // Two good lines that differ only in path; the cases are built by cutting or replacing parts
    // of them.
    const std::string good = "tree\t1234\t0123456789abcdef\t" + kChangeText + "\t" + kChangeText + "\t/t/A.aldf\n";
    const std::string goodB = "tree\t1234\t0123456789abcdef\t" + kChangeText + "\t" + kChangeText + "\t/t/B.aldf\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> paths;
    };
    // Some are just over an edge: 18446744073709551616 is 2 to the 64th, one more than fits, and
    // 1600-12-31T23:59:59 is the second before times begin. "folder" plus good.substr(4) swaps
    // only the kind of line. The junk gives its length, 9, because its first byte is zero and
    // would otherwise end the string.
    const Case cases[] = {
        {"empty", "", {}},
        {"another first line", "Morvane stambomen 2\n" + good, {}},
        {"no first line", good, {}},
        {"lines ending in CR LF", "Morvane stambomen 1\r\n" + good.substr(0, good.size() - 1) + "\r\n", {"/t/A.aldf"}},
        {"no line break at the end", header + good.substr(0, good.size() - 1), {"/t/A.aldf"}},
        {"a path twice: the first counts", header + good + good, {"/t/A.aldf"}},
        {"an unknown kind of line", header + "folder" + good.substr(4) + goodB, {"/t/B.aldf"}},
        {"an empty line", header + "\n" + goodB, {"/t/B.aldf"}},
        {"a field missing",
         header + "tree\t1234\t0123456789abcdef\t" + kChangeText + "\t/t/A.aldf\n" + goodB,
         {"/t/B.aldf"}},
        {"a short hash", header + "tree\t1234\t123456789abcdef\t" + kChangeText + "\t" + kChangeText + "\t/x\n", {}},
        {"a hash that is no hex",
         header + "tree\t1234\t0123456789abcdeg\t" + kChangeText + "\t" + kChangeText + "\t/x\n",
         {}},
        {"a negative size", header + "tree\t-1\t0123456789abcdef\t" + kChangeText + "\t" + kChangeText + "\t/x\n", {}},
        {"a size beyond 64 bits",
         header + "tree\t18446744073709551616\t0123456789abcdef\t" + kChangeText + "\t" + kChangeText + "\t/x\n",
         {}},
        {"a time without its nanoseconds",
         header + "tree\t1\t0123456789abcdef\t2024-12-05T22:55:54Z\t" + kChangeText + "\t/x\n",
         {}},
        {"a time in local form",
         header + "tree\t1\t0123456789abcdef\t2024-12-05T22:55:54.123456789+01:00\t" + kChangeText + "\t/x\n",
         {}},
        {"the 30th of February",
         header + "tree\t1\t0123456789abcdef\t2024-02-30T22:55:54.123456789Z\t" + kChangeText + "\t/x\n",
         {}},
        {"before 1601",
         header + "tree\t1\t0123456789abcdef\t1600-12-31T23:59:59.000000000Z\t" + kChangeText + "\t/x\n",
         {}},
        {"a broken escape", header + "tree\t1\t0123456789abcdef\t" + kChangeText + "\t" + kChangeText + "\t/x%4\n", {}},
        {"a bare control byte in the path",
         header + "tree\t1\t0123456789abcdef\t" + kChangeText + "\t" + kChangeText + "\t/x\ty\n",
         {}},
        {"an empty path", header + "tree\t1\t0123456789abcdef\t" + kChangeText + "\t" + kChangeText + "\t\n", {}},
        {"binary junk", header + std::string("\0\x01\xff\t\t\t\t\t\n", 9) + goodB, {"/t/B.aldf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Paths(TreeRegister::Parse(c.text)), c.paths);
    }
}

// Age goes by the time of recording and not by the place in the file; the first tree is recorded
// last to keep the two apart.
TEST(TreeRegister, TheOldestRecordedGoFirst) {
    // Recorded at 1, 2, ... in the file's order, but for the first, recorded last.
    std::string text = "Morvane stambomen 1\n";
    TreeRegister full;
    // Runs one past the bound on purpose, so that the last Record has to drop a tree.
    for (std::size_t i = 0; i <= TreeRegister::kMaxTrees; ++i) {
        // Tree 0 is the newest only while kMaxTrees is below 10,000; a larger bound needs larger
        // times here and below.
        full.Record(Tree("/t/" + std::to_string(i), i == 0 ? 10'000 : i));
    }
    // Recording the one too many dropped the oldest: tree 1.
    ASSERT_EQ(full.trees().size(), TreeRegister::kMaxTrees);
    // The newest tree still stands first: dropping goes by age and leaves the order of the others
    // alone.
    EXPECT_EQ(full.trees()[0].path, "/t/0");
    EXPECT_EQ(full.trees()[1].path, "/t/2");
    EXPECT_EQ(full.Find("/t/1"), nullptr);

    // A file holding more keeps the newest recorded, in its own order.
    TreeRegister more = full;
    more.Record(Tree("/t/x", 20'000)); // drops tree 2
    // Appends the last line of the other register, found by its last "tree" field, which is /t/x.
    // The text then holds one tree more than allowed: 0, 2, 3 and so on, then x. Parsing drops
    // tree 2, the oldest, so tree 3 comes second.
    std::string overfull = full.Serialize() + more.Serialize().substr(more.Serialize().rfind("tree\t"));
    const TreeRegister parsed = TreeRegister::Parse(overfull);
    ASSERT_EQ(parsed.trees().size(), TreeRegister::kMaxTrees);
    EXPECT_EQ(parsed.trees().front().path, "/t/0");
    EXPECT_EQ(parsed.trees()[1].path, "/t/3");
    EXPECT_EQ(parsed.trees().back().path, "/t/x");

    // Recording a tree again replaces it where it is, and drops nothing.
    full.Record(Tree("/t/5", 30'000));
    EXPECT_EQ(full.trees().size(), TreeRegister::kMaxTrees);
    // With tree 1 gone the order is 0, 2, 3, 4, 5, which puts tree 5 at index 4, where it was
    // before.
    EXPECT_EQ(full.trees()[4].path, "/t/5");
    EXPECT_EQ(full.trees()[4].recordedAt, 30'000u);
    full.Forget("/t/5");
    EXPECT_EQ(full.Find("/t/5"), nullptr);
    EXPECT_EQ(full.trees().size(), TreeRegister::kMaxTrees - 1);
}

// Saving and loading through a real file: a missing one, one already up to date, one too large and
// a folder in its place.
TEST(TreeRegister, LoadAndSave) {
    TempFolder temp;
    const std::string file = temp / "stambomen.txt";
    TreeRegister reg;
    reg.Record(Tree("/t/A.aldf"));

    EXPECT_TRUE(TreeRegister::Load(file).trees().empty()); // missing
    ASSERT_TRUE(reg.Save(file));
    EXPECT_EQ(ReadBytes(file), reg.Serialize());
    EXPECT_EQ(TreeRegister::Load(file).trees(), reg.trees());

    // The same register again leaves the file alone; another one replaces it.
    const struct timespec old { 1'000'000'000, 0 };
    // An old time that a write would replace with the present one; if it is still there after the
    // Save, the file wasn't written.
    ASSERT_TRUE(SetMTime(file, old));
    ASSERT_TRUE(reg.Save(file));
    EXPECT_TRUE(SameMTime(MTime(file), old));
    reg.Record(Tree("/t/B.aldf"));
    ASSERT_TRUE(reg.Save(file));
    EXPECT_EQ(TreeRegister::Load(file).trees(), reg.trees());

    // Too large to be a register: read as empty, even with a good start.
    std::string large = reg.Serialize();
    // Padded with line breaks, which parsing skips as empty lines. The contents would thus still
    // give both trees, and only the size, one byte over the bound, can make the result empty.
    large.resize(TreeRegister::kMaxFileBytes + 1, '\n');
    WriteBytes(file, large);
    EXPECT_TRUE(TreeRegister::Load(file).trees().empty());
    // Exactly at the bound the file is still read, so the limit itself is allowed.
    large.resize(TreeRegister::kMaxFileBytes);
    WriteBytes(file, large);
    EXPECT_EQ(TreeRegister::Load(file).trees(), reg.trees());

    // A folder where the file should be is no register, and cannot be written over.
    const std::string folder = temp.MakeFolder("map");
    // Loading reports no error, only an empty register; Save does tell its caller that it failed.
    EXPECT_TRUE(TreeRegister::Load(folder).trees().empty());
    EXPECT_FALSE(reg.Save(folder));
}

} // namespace
} // namespace morvane::test
