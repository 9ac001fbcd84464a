// Aldfaer run under Wine, with no setting made by hand: the default folder C:\Aldfaer and the trees
// that Aldfaer's files name by Windows paths are found in the Wine prefix, and shown, searched,
// reset and remembered as the Linux paths they are.

#include "MainFormFixture.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TimeZone.h"
#include "tests/support/WinePrefix.h"
#include "trees/FindTreeFiles.h"

#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace morvane::test {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

class WineTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        prefix = MakeWinePrefix(TempPath("wine"));
        wineprefix.emplace("WINEPREFIX", prefix.c_str());
        docs = prefix + "/drive_c/users/jan/Documents";
        familie = MakeFile("wine/drive_c/users/jan/Documents/Familie.aldf");
        oud = MakeFile("wine/drive_c/users/jan/Documents/Oud.aldf");
        // The paths differ in case from the files made above (FAMILIE.aldf for Familie.aldf), so
        // they are found only by a lookup that ignores case. Weg.aldf is never made and stands for
        // a tree that is gone.
        aldfaer = MakeAldfaerFolder("wine/drive_c/Aldfaer", R"(C:\Users\Jan\Documents\FAMILIE.aldf)",
                                    {R"(C:\users\jan\documents\oud.ALDF)", R"(C:\users\jan\Documents\Weg.aldf)"});
        // The odd second matters: the first test expects 14:30:12, both on display and after a
        // reset.
        SetLocalMTime(familie, 2024, 3, 5, 14, 30, 13);
    }

    QStringList Entries() const {
        QStringList out;
        for (int i = 0; i < Controls().cbStambomen->count(); ++i) {
            out << Controls().cbStambomen->itemText(i);
        }
        return out;
    }

    // Being a member, it is in force before SetUp runs, so the local times set and read here are
    // UTC on any machine.
    ScopedTimeZone zone_{"UTC0"};
    // Optional because the prefix is known only in SetUp, and so that a test can put another in
    // its place.
    std::optional<ScopedEnv> wineprefix;
    std::string prefix, docs, familie, oud, aldfaer;
};

TEST_F(WineTest, FirstStartFindsAldfaerInThePrefixAndResetsTheRealTree) {
    TMainForm& f = Start();
    const MainControls ui(f);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(f.aldfaerMap(), aldfaer);
    EXPECT_EQ(ui.edAldMap->text(), Q(aldfaer));
    EXPECT_EQ(f.currentTree(), familie);
    EXPECT_EQ(ui.stLastDatabaseName->text(), Q(familie));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Morvane 1.0 | Familie.aldf"));
    EXPECT_EQ(ui.TimeDisplay->text(), QStringLiteral("  05-03-2024 14:30:12  "));
    // Only Oud.aldf is listed: Familie.aldf is the current tree and Weg.aldf does not exist.
    EXPECT_EQ(Entries(), QStringList{Q(oud)});

    // Moves the time away from the displayed one, so the checks after the click pass only if the
    // reset really wrote the 2024 time back.
    SetLocalMTime(familie, 2025, 1, 17, 9, 0, 0);
    ui.btnReset->click();
    EXPECT_TRUE(messages.empty());
    const std::tm reset = LocalFields(MTime(familie));
    EXPECT_EQ(reset.tm_year + 1900, 2024);
    EXPECT_EQ(reset.tm_hour, 14);
    EXPECT_EQ(reset.tm_sec, 12);

    Finish();
    // The line breaks on both sides make this match the whole line: the Linux path is stored, not
    // C:\Aldfaer.
    EXPECT_NE(ReadSettings().find("\r\ncAldfaerMap=" + aldfaer + "\r\n"), std::string::npos) << ReadSettings();
}

TEST_F(WineTest, StoredWindowsFolderSearchesAllTreesInTheLinuxFolder) {
    // Lower case and a forward slash on purpose: c:/aldfaer must still lead to drive_c/Aldfaer.
    WriteSettings("[Options]\r\ncAldfaerMap=c:/aldfaer\r\nmnSelected=0\r\nmnAllemaal=1\r\n");
    TMainForm& f = Start();
    Show();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(f.aldfaerMap(), aldfaer);
    std::vector<std::string> all;
    FindTreeFiles(all, docs + "/", "*.ald*");
    // The expected entries come from the same search, order included; without this count, two
    // empty lists would also compare equal.
    ASSERT_EQ(all.size(), 2u);
    QStringList expected;
    for (const std::string& tree : all) {
        expected << Q(tree);
    }
    EXPECT_EQ(Entries(), expected);
}

// A prefix where Aldfaer is not (yet) must not cost the user the stored folder.
TEST_F(WineTest, StoredWindowsFolderThatFailsIsReportedAsWrittenAndKept) {
    // emplace destroys the old ScopedEnv before making the new one, so the value from before the
    // test is what gets saved again and put back at the end. The first prefix still holds an
    // Aldfaer folder, but WINEPREFIX no longer names it.
    wineprefix.emplace("WINEPREFIX", MakeWinePrefix(TempPath("empty")).c_str());
    WriteSettings("[Options]\r\ncAldfaerMap=C:\\Aldfaer\r\n");
    Start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("C:\\Aldfaer\ris geen Aldfaer folder"));
    Finish();
    // Unlike in the first test, the Windows spelling must survive the save, since no Linux folder
    // was found for it.
    EXPECT_NE(ReadSettings().find("\r\ncAldfaerMap=C:\\Aldfaer\r\n"), std::string::npos) << ReadSettings();
}

} // namespace
} // namespace morvane::test
