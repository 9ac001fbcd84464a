// Aldfaer run under Wine, with no setting made by hand: the default folder C:\Aldfaer and the trees
// that Aldfaer's files name by Windows paths are found in the Wine prefix, and shown, searched,
// reset and remembered as the Linux paths they are.

#include "MainFormFixture.h"

#include "core/trees/FindTreeFiles.h"
#include "gui/mainwindow/TreeSearchDialog.h"
#include "gui/shared/Version.h"
#include "tests/support/ScopedCwd.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TimeZone.h"
#include "tests/support/WinePrefix.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace morvane::test {
namespace {

// The search hook for the life of an object, also when a test ends early.
struct SearchHook {
    explicit SearchHook(std::function<void(const std::string&)> hook) { SetSearchFolderHook(std::move(hook)); }
    ~SearchHook() { SetSearchFolderHook({}); }
    SearchHook(const SearchHook&) = delete;
    SearchHook& operator=(const SearchHook&) = delete;
};

class WineTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        prefix = MakeWinePrefix(TempPath("wine"));
        wineprefix.emplace("WINEPREFIX", prefix.c_str());
        docs = prefix + "/drive_c/users/jan/Documents";
        familie = MakeFile("wine/drive_c/users/jan/Documents/Familie.aldf");
        oud = MakeFile("wine/drive_c/users/jan/Documents/Oud.aldf");
        aldfaer = MakeAldfaerFolder("wine/drive_c/Aldfaer", R"(C:\Users\Jan\Documents\FAMILIE.aldf)",
                                    {R"(C:\users\jan\documents\oud.ALDF)", R"(C:\users\jan\Documents\Weg.aldf)"});
        SetWallMTime(familie, {2024, 3, 5, 14, 30, 13});
    }

    QStringList Entries() const {
        QStringList out;
        for (int i = 0; i < Controls().cbStambomen->count(); ++i) {
            out << Controls().cbStambomen->itemText(i);
        }
        return out;
    }

    ScopedTimeZone zone_{"UTC0"};
    std::optional<ScopedEnv> wineprefix;
    std::string prefix, docs, familie, oud, aldfaer;
};

TEST_F(WineTest, FirstStartFindsAldfaerInThePrefixAndResetsTheRealTree) {
    TMainForm& f = Start();
    const MainControls ui(f);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(f.session().aldfaerFolder(), aldfaer);
    EXPECT_EQ(ui.edAldMap->text(), Q(aldfaer));
    EXPECT_EQ(f.session().selectedTree(), familie);
    EXPECT_EQ(ui.stLastDatabaseName->text(), Q(familie));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Morvane " MORVANE_VERSION " | Familie.aldf"));
    // A first start resets exactly, to the second as read.
    EXPECT_EQ(ui.TimeDisplay->text(), QStringLiteral("  05-03-2024 14:30:13  "));
    EXPECT_EQ(Entries(), QStringList{Q(oud)});

    SetWallMTime(familie, {2025, 1, 17, 9, 0, 0});
    ui.btnReset->click();
    EXPECT_TRUE(messages.empty());
    const Wall reset = WallMTime(familie);
    EXPECT_EQ(reset.year, 2024);
    EXPECT_EQ(reset.hour, 14);
    EXPECT_EQ(reset.second, 13);

    Finish();
    EXPECT_NE(ReadSettings().find("\r\ncAldfaerMap=" + aldfaer + "\r\n"), std::string::npos) << ReadSettings();
}

TEST_F(WineTest, StoredWindowsFolderSearchesAllTreesInTheLinuxFolder) {
    WriteSettings("[Options]\r\ncAldfaerMap=c:/aldfaer\r\nmnSelected=0\r\nmnAllemaal=1\r\n");
    TMainForm& f = Start();
    Show();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(f.session().aldfaerFolder(), aldfaer);
    std::vector<std::string> all;
    FindTreeFiles(all, docs + "/", "*.ald*");
    ASSERT_EQ(all.size(), 2u);
    QStringList expected;
    for (const std::string& tree : all) {
        expected << Q(tree);
    }
    EXPECT_EQ(Entries(), expected);
}

// A folder that cannot be found in the prefix must not cost the user the stored folder, and is never
// found as a name of the working folder instead.
TEST_F(WineTest, StoredWindowsFolderThatFailsIsReportedAsWrittenAndKept) {
    const std::string cwd = TempPath("cwd");
    for (const char* name : {"C:\\Aldfaer", "D:\\Aldfaer"}) {
        MakeFile("cwd/" + std::string(name) + "/Aldfaer.exe", "");
        MakeFile("cwd/" + std::string(name) + "/Aldfaer.ini", "");
    }
    const ScopedCwd inCwd(cwd);
    const std::string loop = TempPath("loop");
    std::filesystem::create_directories(loop + "/dosdevices");
    std::filesystem::create_symlink("c:", loop + "/dosdevices/c:");
    const ScopedEnv home("HOME", TempPath("home").c_str());
    const struct {
        const char* what;
        std::optional<std::string> wineprefix;
        std::string folder;
    } cases[] = {
        {"a prefix without Aldfaer", MakeWinePrefix(TempPath("empty")), "C:\\Aldfaer"},
        {"a drive the prefix lacks", prefix, "D:\\Aldfaer"},
        {"a c: link that loops", loop, "C:\\Aldfaer"},
        {"no prefix at all", std::nullopt, "C:\\Aldfaer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wineprefix.reset();
        wineprefix.emplace("WINEPREFIX", c.wineprefix ? c.wineprefix->c_str() : nullptr);
        messages.clear();
        WriteSettings("[Options]\r\ncAldfaerMap=" + c.folder + "\r\n");
        Start();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text.toStdString(), c.folder + "\ris geen Aldfaer folder");
        Finish();
        EXPECT_NE(ReadSettings().find("\r\ncAldfaerMap=" + c.folder + "\r\n"), std::string::npos) << ReadSettings();
    }
}

// The last-used tree and the history on a drive the prefix lacks: the tree shows as missing, the
// history has no entry, and the search for every tree looks only where Wine would, even with files
// of those Windows paths' names in the working folder.
TEST_F(WineTest, TreesOnADriveThePrefixLacksShowAsMissing) {
    const std::string cwd = TempPath("cwd");
    SetWallMTime(MakeFile("cwd/D:\\x\\Familie.aldf"), {2024, 3, 5, 14, 30, 13});
    MakeFile("cwd/D:\\x\\Oud.aldf");
    const ScopedCwd inCwd(cwd);
    MakeAldfaerFolder("wine/drive_c/Aldfaer", R"(D:\x\Familie.aldf)", {R"(D:\x\Oud.aldf)"});
    const std::string missing = prefix + "/dosdevices/d:/x/Familie.aldf";
    std::mutex mutex;
    std::vector<std::string> searched;
    const SearchHook hook([&](const std::string& folder) {
        const std::lock_guard lock(mutex);
        searched.push_back(folder);
    });
    // A search that wanders off would show its dialog; closing it ends the search.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    closer.start(50);
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all trees" : "history");
        searched.clear();
        WriteSettings(std::string("[Options]\r\nmnSelected=") + (all ? "0" : "1") +
                      "\r\nmnAllemaal=" + (all ? "1" : "0") + "\r\n");
        TMainForm& f = Start();
        Show();
        const MainControls ui(f);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(f.session().selectedTree(), missing);
        EXPECT_EQ(ui.stLastDatabaseName->text().toStdString(), missing);
        EXPECT_EQ(ui.TimeDisplay->text().toStdString(), "geen datum gevonden");
        EXPECT_EQ(Entries().join(QLatin1Char('|')).toStdString(), "");
        const std::lock_guard lock(mutex);
        EXPECT_EQ(searched, all ? std::vector<std::string>{prefix + "/dosdevices/d:/x/"} : std::vector<std::string>{});
        Finish();
    }
}

} // namespace
} // namespace morvane::test
