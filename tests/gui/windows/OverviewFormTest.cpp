/*
 * Checks the tree overview on real files: the state it shows for each registered tree, and that
 * restoring puts back a modification time only where the contents stayed the same. A test makes
 * trees with known times, registers them with the guard, changes them on disk and then calls
 * LookAndFill, which compares disk and register and fills the list. The order matters: what is
 * changed before registering counts as the registered state. Clicks on the restore buttons are
 * then judged by the times on disk, the list filled anew and the messages recorded instead of
 * shown.
 */
#include "gui/windows/OverviewForm.h"

#include "core/session/TreeGuard.h"
#include "gui/mainwindow/BackgroundFingerprints.h"
#include "gui/shared/Dialogs.h"

#include "tests/support/FileTimes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using morvane::test::MTime;
using morvane::test::SameMTime;
using morvane::test::SetMTime;
using morvane::test::TempFolder;
using morvane::test::WriteBytes;

// A time well in the past, with nanoseconds every platform keeps.
timespec Old(int n) {
    // An hour apart for each n, so a tree given another tree's time is noticed: Old(1) is at
    // 1600003600 seconds, Old(2) at 1600007200. The nanoseconds are a multiple of 100, the step in
    // which Windows keeps file times.
    return {1600000000 + n * 3600, 123456700};
}

// A register that knows the trees `names` with their contents and Old() times; the readings are
// the program's own, on threads.
class OverviewFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder outlasts a single form and holds this fixture, so TearDown has to take it
        // away before messages is destroyed.
        morvane::dialogs::SetMessageRecorder([this](morvane::dialogs::Kind, const QString& text) { messages << text; });
    }
    void TearDown() override { morvane::dialogs::SetMessageRecorder({}); }

    std::string Tree(const std::string& name, int n) {
        // The name is part of the contents, so that no two trees of a test have the same bytes.
        const std::string path = folder.MakeFile(name, "stamboom " + name);
        EXPECT_TRUE(SetMTime(path, Old(n)));
        return path;
    }
    void Register(const std::vector<std::string>& trees) {
        // The readings run on threads, so they have to be in before a test alters the files;
        // otherwise the altered contents could be registered. A failing ASSERT leaves only this
        // helper, not the test that called it.
        guard.Look(trees);
        ASSERT_TRUE(guard.AwaitLooks());
    }
    // As Aldfaer leaves a tree it only opened: the same contents, the time of closing.
    static void Open(const std::string& tree) { ASSERT_TRUE(SetMTime(tree, {1700000000, 555000000})); }

    QTreeWidget* List() { return form.findChild<QTreeWidget*>(QStringLiteral("lvTrees")); }
    QPushButton* Button(const char* name) { return form.findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Rows are found by file name without the folder. Null when there is no such row or more than
    // one, so two trees of one name cannot be told apart here.
    QTreeWidgetItem* Row(const std::string& tree) {
        const QString name = QFileInfo(QString::fromStdString(tree)).fileName();
        const auto rows = List()->findItems(name, Qt::MatchExactly, 0);
        return rows.size() == 1 ? rows.front() : nullptr;
    }
    // Name -> state, as shown.
    std::map<std::string, std::string> States() {
        std::map<std::string, std::string> states;
        for (int i = 0; i < List()->topLevelItemCount(); ++i) {
            // Column 3 holds the state; columns 1 and 2 hold the time on disk and the time of the
            // last change.
            states[List()->topLevelItem(i)->text(0).toStdString()] = List()->topLevelItem(i)->text(3).toStdString();
        }
        return states;
    }

    TempFolder folder;
    // Members are built in this order and destroyed in reverse: the guard uses the readings and
    // the form uses the guard, so neither may move below its user.
    morvane::BackgroundFingerprints readings{nullptr};
    morvane::TreeGuard guard{readings, folder / "stambomen.txt"};
    TOverviewForm form{guard, folder / "Morvane.ini"};
    QStringList messages;
};

TEST_F(OverviewFormTest, ShowsEachStateAndRestoresTheSelectedMovedTreeToTheNanosecond) {
    const std::string inOrder = Tree("Jansen.aldfaer", 1);
    const std::string moved = Tree("Pietersen.aldfaer", 2);
    const std::string changed = Tree("de Vries.aldfaer", 3);
    const std::string missing = Tree("Bakker.aldfaer", 4);
    Register({inOrder, moved, changed, missing});
    Open(moved);
    WriteBytes(changed, "stamboom de Vries, bewerkt");
    // A fixed time, later than the registered one, lets the test check below that restoring left
    // it alone. Both this tree and the opened one have a new time; the contents alone tell them
    // apart.
    ASSERT_TRUE(SetMTime(changed, {1700000100, 0}));
    std::filesystem::remove(morvane::test::ToFsPath(missing));

    form.LookAndFill();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Stamboomoverzicht"));
    const std::map<std::string, std::string> expected{{"Jansen.aldfaer", "in orde"},
                                                      {"Pietersen.aldfaer", "alleen geopend: datum verschoven"},
                                                      {"de Vries.aldfaer", "gewijzigd"},
                                                      {"Bakker.aldfaer", "niet gevonden"}};
    // A map compares names and states whatever the order of the rows.
    EXPECT_EQ(States(), expected);
    QTreeWidgetItem* movedRow = Row(moved);
    ASSERT_NE(movedRow, nullptr);
    EXPECT_EQ(movedRow->toolTip(0), QString::fromStdString(moved));
    // On disk the time Aldfaer left, as its last change the one registered.
    EXPECT_NE(movedRow->text(1), movedRow->text(2));
    EXPECT_EQ(Row(inOrder)->text(1), Row(inOrder)->text(2));
    // A tree that is gone has no time on disk to show.
    EXPECT_TRUE(Row(missing)->text(1).isEmpty());
    EXPECT_FALSE(Button("btnHerstel")->isEnabled());
    EXPECT_TRUE(Button("btnHerstelAlle")->isEnabled());

    // Only a moved tree in the selection makes "Herstel" do anything.
    Row(inOrder)->setSelected(true);
    EXPECT_FALSE(Button("btnHerstel")->isEnabled());
    movedRow->setSelected(true);
    ASSERT_TRUE(Button("btnHerstel")->isEnabled());
    QTest::mouseClick(Button("btnHerstel"), Qt::LeftButton);

    EXPECT_TRUE(SameMTime(MTime(moved), Old(2)));
    EXPECT_TRUE(SameMTime(MTime(changed), {1700000100, 0}));
    EXPECT_TRUE(SameMTime(MTime(inOrder), Old(1)));
    // Read without another LookAndFill: the click itself has to bring the list up to date.
    EXPECT_EQ(States()["Pietersen.aldfaer"], "in orde");
    // The changed and the missing tree are still listed, but neither can be put back, so nothing
    // is left for this button.
    EXPECT_FALSE(Button("btnHerstelAlle")->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OverviewFormTest, RestoreAllPutsBackEveryMovedTreeAndNoChangedOne) {
    const std::string first = Tree("Eerste.aldfaer", 1);
    const std::string second = Tree("Tweede.aldfaer", 2);
    const std::string changed = Tree("Derde.aldfaer", 3);
    Register({first, second, changed});
    Open(first);
    Open(second);
    WriteBytes(changed, "anders");
    // Writing gave the file a new time that the test cannot know beforehand, so it is read back
    // for the comparison after the click.
    const timespec changedAt = MTime(changed);

    form.LookAndFill();
    QTest::mouseClick(Button("btnHerstelAlle"), Qt::LeftButton);

    EXPECT_TRUE(SameMTime(MTime(first), Old(1)));
    EXPECT_TRUE(SameMTime(MTime(second), Old(2)));
    // Both time and contents are checked: the registered time on changed contents would make the
    // change look as if it had never been made.
    EXPECT_TRUE(SameMTime(MTime(changed), changedAt));
    EXPECT_EQ(morvane::test::ReadBytes(changed), "anders");
    const std::map<std::string, std::string> expected{
        {"Eerste.aldfaer", "in orde"}, {"Tweede.aldfaer", "in orde"}, {"Derde.aldfaer", "gewijzigd"}};
    EXPECT_EQ(States(), expected);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(OverviewFormTest, ATreeOpenedAgainSinceTheLookIsNotWrittenAndSaysSo) {
    const std::string tree = Tree("Jansen.aldfaer", 1);
    Register({tree});
    Open(tree);
    form.LookAndFill();
    // Opened once more while the overview was up.
    ASSERT_TRUE(SetMTime(tree, {1700000200, 0}));
    Row(tree)->setSelected(true);
    QTest::mouseClick(Button("btnHerstel"), Qt::LeftButton);

    // The time is no longer the one the look found, so the click must leave it as it is rather
    // than write Old(1) over it.
    EXPECT_TRUE(SameMTime(MTime(tree), {1700000200, 0}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Niet hersteld:\rJansen.aldfaer: ")))
        << messages[0].toStdString();
    // Looked at again: still only opened, and a second try puts it back.
    EXPECT_EQ(States()["Jansen.aldfaer"], "alleen geopend: datum verschoven");
    Row(tree)->setSelected(true);
    QTest::mouseClick(Button("btnHerstel"), Qt::LeftButton);
    // The failed click looked again and now knows the time 1700000200, so this one finds the file
    // as expected and writes.
    EXPECT_TRUE(SameMTime(MTime(tree), Old(1)));
}

TEST_F(OverviewFormTest, TheReportLineShowsOnlyWithText) {
    auto* report = form.findChild<QLabel*>(QStringLiteral("lbReport"));
    ASSERT_NE(report, nullptr);
    form.show();
    EXPECT_FALSE(report->isVisible());
    // One tree for each result: the restored one is counted and named, the refused one gets a line
    // with its reason, and the one that had not moved is left out of the text.
    form.setReport(morvane::AfterAldfaerReport({{folder / "Jansen.aldfaer", morvane::RestoreResult::Restored},
                                                {folder / "Bakker.aldfaer", morvane::RestoreResult::NotMoved},
                                                {folder / "Smit.aldfaer", morvane::RestoreResult::Refused}}));
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->text(),
              QStringLiteral("Na Aldfaer: 1 stamboom alleen geopend en teruggezet op de laatste wijziging: "
                             "Jansen.aldfaer.\nNiet teruggezet: Smit.aldfaer: de datum kon niet gezet worden, "
                             "alleen lezen of een andere fout."));
    // An empty report has to hide a label that was already showing, not just leave a new one
    // hidden.
    form.setReport({});
    EXPECT_FALSE(report->isVisible());
}

TEST_F(OverviewFormTest, KeepsItsPositionInItsOwnSection) {
    form.move(30, 40);
    form.show();
    form.hide();
    const std::string settings = morvane::test::ReadBytes(folder / "Morvane.ini");
    EXPECT_NE(settings.find("[WindowO]"), std::string::npos) << settings;
    // A second form on the same file has to find the position by reading it. It is compared with
    // where the first form stands, not with 30, 40, so the test does not depend on the window
    // being placed exactly there.
    TOverviewForm again(guard, folder / "Morvane.ini");
    EXPECT_EQ(again.pos(), form.pos());
}

} // namespace
