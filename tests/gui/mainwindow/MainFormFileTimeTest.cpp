#include "MainFormFileTimeFixture.h"
#include "gui/shared/Version.h"
#include "tests/support/Files.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace morvane::test {
namespace {

TEST_F(MainFormFileTimeTest, CaptionsNameTheTreeAndShowTheTimeAtEvenSeconds) {
    const std::string tree = MakeFile("stambomen/familie/Jansen.aldfaer");
    SetWallMTime(tree, {2024, 3, 5, 10, 15, 33}, 742'000'000);
    TMainForm& f = StartOn(tree);
    const MainControls ui(f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Morvane " MORVANE_VERSION " | Jansen.aldfaer"));
    EXPECT_EQ(ui.GroupBox2->title(), QStringLiteral("2) laatste wijzigingsdatum van: Jansen.aldfaer"));
    EXPECT_EQ(ui.TimeDisplay->text(), QStringLiteral("  05-03-2024 10:15:32  "));
    EXPECT_EQ(Editors(ui), (EditorValues{5, 3, 2024, 10, 15, 32, 0}));
    EXPECT_EQ(ui.Label11->text(), QStringLiteral("dinsdag 5 maart 2024  10:15:32"));
    EXPECT_TRUE(messages.empty());

    // The reopen command reads the tree's present time and remembers it anew.
    const PackedFileDate atStart = f.session().rememberedTime().packed();
    SetWallMTime(tree, {2023, 11, 20, 8, 0, 1});
    ui.btnReopenStamboom->click();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Morvane " MORVANE_VERSION " | Jansen.aldfaer"));
    EXPECT_EQ(ui.GroupBox2->title(), QStringLiteral("2) laatste wijzigingsdatum van: Jansen.aldfaer"));
    EXPECT_EQ(ui.TimeDisplay->text(), QStringLiteral("  20-11-2023 08:00:00  "));
    EXPECT_NE(f.session().rememberedTime().packed(), atStart);
    EXPECT_EQ(Editors(ui), (EditorValues{20, 11, 2023, 8, 0, 0, 0}));
}

// The time moved from outside or by "Pas datum aan": the reset puts the remembered time back at its
// even second, asks nothing (only the time changed) and shows it again.
TEST_F(MainFormFileTimeTest, ResetPutsTheRememberedTimeBackAfterAChange) {
    for (const bool byHand : {false, true}) {
        SCOPED_TRACE(byHand ? "moved by Pas datum aan" : "moved from outside");
        const std::string tree = MakeFile(byHand ? "hand/Jansen.aldfaer" : "outside/Jansen.aldfaer");
        SetWallMTime(tree, {2024, 3, 5, 10, 15, 33}, 742'000'000);
        TMainForm& f = StartOn(tree);
        const MainControls ui(f);
        if (byHand) {
            SetEditors(ui, {2024, 12, 5, 23, 55, 55});
            ui.btnSet->click();
            ASSERT_EQ(WallMTime(tree), (Wall{2024, 12, 5, 23, 55, 54}));
        } else {
            SetWallMTime(tree, {2024, 8, 1, 12, 0, 0});
        }
        SetEditors(ui, {2001, 1, 1, 1, 1, 1});

        ui.btnReset->click();
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(questions.empty()) << "only the time changed";
        EXPECT_EQ(WallMTime(tree), (Wall{2024, 3, 5, 10, 15, 32}));
        EXPECT_EQ(MTime(tree).tv_nsec, 0);
        EXPECT_EQ(ui.TimeDisplay->text(), QStringLiteral("  05-03-2024 10:15:32  "));
        EXPECT_EQ(Editors(ui), (EditorValues{5, 3, 2024, 10, 15, 32, 0}));
        Finish();
    }
}

// The reset and "Pas datum aan" on a read-only tree: refused with one message, nothing written, the
// display and the editors as they were. The recovery dialog is offered once the message is answered;
// clearing the attribute there lets the same command through.
TEST_F(MainFormFileTimeTest, AReadOnlyTreeRefusesTheResetAndTheApplyAndOffersRecovery) {
    const struct {
        const char* name;
        QPushButton* MainControls::*button;
        // What the command writes once the attribute is cleared: the remembered time, or the editors'.
        Wall written;
    } cases[] = {
        {"reset", &MainControls::btnReset, {2024, 3, 5, 10, 15, 32}},
        {"apply", &MainControls::btnSet, {2001, 1, 1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const std::string tree = MakeFile(std::string(c.name) + "/Jansen.aldfaer");
        SetWallMTime(tree, {2024, 3, 5, 10, 15, 32});
        TMainForm& f = StartOn(tree);
        const MainControls ui(f);
        SetWallMTime(tree, {2024, 8, 1, 12, 0, 1}, 5);
        ASSERT_NO_FATAL_FAILURE(MakeReadOnly(tree));
        const struct timespec before = MTime(tree);
        SetEditors(ui, {2001, 1, 1, 1, 1, 1});

        (ui.*c.button)->click();
        ExpectOneFileDateError();
        EXPECT_TRUE(SameMTime(MTime(tree), before));
        EXPECT_EQ(ui.TimeDisplay->text(), QStringLiteral("  05-03-2024 10:15:32  "));
        EXPECT_EQ(Editors(ui), (EditorValues{1, 1, 2001, 1, 1, 1, 0}));

        ASSERT_TRUE(RecoveryOffered());
        const auto* dialog = f.findChild<TResetForm*>();
        EXPECT_EQ(dialog->frameGeometry().topLeft(),
                  QPoint(f.frameGeometry().x() + f.frameGeometry().width() + 2, f.frameGeometry().y()));
        dialog->findChild<QPushButton*>(QStringLiteral("btnResetReadOnly"))->click();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1].text, QStringLiteral("gelukt"));
        (ui.*c.button)->click();
        EXPECT_EQ(messages.size(), 2u);
        EXPECT_EQ(WallMTime(tree), c.written);
        Finish();
    }
}

TEST_F(MainFormFileTimeTest, MissingTreeShowsNoDateLoadsTheFloorDateAndRefusesTheReset) {
    const std::string tree = TempPath("weg/Jansen.aldfaer");
    TMainForm& f = StartOn(tree);
    const MainControls ui(f);
    EXPECT_EQ(ui.TimeDisplay->text(), kNoDate);
    EXPECT_EQ(f.session().rememberedTime().packed(), 0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Morvane " MORVANE_VERSION " | Jansen.aldfaer"));
    // Nothing was ever remembered: the editors hold the earliest date there is.
    EXPECT_EQ(Editors(ui), (EditorValues{31, 12, 1899, 0, 0, 0, 0}));
    EXPECT_EQ(ui.Label11->text(), QStringLiteral("zondag 31 december 1899  00:00:00"));
    EXPECT_TRUE(ui.btnReset->isEnabled());

    ui.btnReset->click();
    ExpectOneFileDateError();
    EXPECT_FALSE(std::filesystem::exists(ToFsPath(tree)));
    EXPECT_EQ(ui.TimeDisplay->text(), kNoDate);
    // Clearing an attribute cannot help a missing tree.
    EXPECT_FALSE(RecoveryOffered());
}

TEST_F(MainFormFileTimeTest, ResetButtonFollowsTheFlagAtTheNextIdleMoment) {
    const std::string a = MakeFile("A.aldfaer");
    const std::string b = MakeFile("B.aldfaer");
    WriteSettings("[Options]\r\ncAldfaerMap=" + MakeAldfaerFolder("ald", a, {a, b}) + "\r\n");
    const MainControls ui(Start());
    ASSERT_EQ(ui.cbStambomen->count(), 2);
    EXPECT_TRUE(WaitFor([&] { return ui.btnReset->isEnabled(); }));

    ui.cbStambomen->setCurrentIndex(1);
    emit ui.cbStambomen->activated(1);
    EXPECT_FALSE(form->session().resetEnabled());
    EXPECT_TRUE(WaitFor([&] { return !ui.btnReset->isEnabled(); }));

    ui.btnReopenStamboom->click();
    EXPECT_TRUE(WaitFor([&] { return ui.btnReset->isEnabled(); }));
}

struct EntryCase {
    const char* name;
    std::vector<std::pair<QSpinBox * MainControls::*, int>> steps;
    int day, dayMaximum;
    const char* preview;
};

TEST_F(MainFormFileTimeTest, PreviewAndDayEditorFollowTheClampedDate) {
    const std::string tree = MakeFile("Jansen.aldfaer");
    SetWallMTime(tree, {2024, 3, 5, 23, 55, 54});
    const MainControls ui(StartOn(tree));
    using U = MainControls;
    const EntryCase cases[] = {
        {"31st, then April", {{&U::seDayModified, 31}, {&U::seMonthModified, 4}}, 30, 30, "dinsdag 30 april 2024"},
        {"29 February, then a common year",
         {{&U::seMonthModified, 2}, {&U::seDayModified, 29}, {&U::seYearModified, 2023}},
         28,
         28,
         "dinsdag 28 februari 2023"},
        {"any day of 1899",
         {{&U::seMonthModified, 6}, {&U::seDayModified, 15}, {&U::seYearModified, 1899}},
         15,
         31,
         "zondag 31 december 1899"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetEditors(ui, {2024, 1, 10, 23, 55, 54});
        for (const auto& [editor, value] : c.steps) {
            (ui.*editor)->setValue(value);
        }
        EXPECT_EQ(ui.seDayModified->value(), c.day);
        EXPECT_EQ(ui.seDayModified->maximum(), c.dayMaximum);
        EXPECT_EQ(ui.Label11->text(), QString::fromUtf8(c.preview) + QStringLiteral("  23:55:54"));
    }
}

// Typed values are clamped, never refused nor kept as text only: what the editors and the preview
// show is what "Pas datum aan" writes.
TEST_F(MainFormFileTimeTest, TypedValuesAreClampedIntoRange) {
    const std::string tree = MakeFile("Jansen.aldfaer");
    SetWallMTime(tree, {2021, 2, 10, 10, 0, 0});
    const MainControls ui(StartOn(tree));
    using U = MainControls;
    const struct {
        QSpinBox* U::*editor;
        const char* typed;
        int value;
        const char* preview;
    } cases[] = {
        {&U::seDayModified, "45", 28, "zondag 28 februari 2021  10:00:00"},
        {&U::seDayModified, "0", 1, "maandag 1 februari 2021  10:00:00"},
        {&U::seMonthModified, "13", 12, "vrijdag 10 december 2021  10:00:00"},
        {&U::seHourModified, "99", 23, "woensdag 10 februari 2021  23:00:00"},
        {&U::seSecondModified, "75", 59, "woensdag 10 februari 2021  10:00:59"},
        {&U::seYearModified, "1850", 1899, "zondag 31 december 1899  10:00:00"},
        {&U::seYearModified, "123456", 9999, "woensdag 10 februari 9999  10:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + (ui.*c.editor)->objectName().toStdString());
        SetEditors(ui, {2021, 2, 10, 10, 0, 0});
        QSpinBox* editor = ui.*c.editor;
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        EXPECT_EQ(editor->value(), c.value);
        EXPECT_EQ(ui.Label11->text(), QString::fromUtf8(c.preview));
        // Once editing ends the editor shows the clamped value too.
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(editor->text(), QString::number(c.value));
    }

    // A year typed below the floor is applied as 1899, which no file date can hold.
    const struct timespec before = MTime(tree);
    SetEditors(ui, {2021, 2, 10, 10, 0, 0});
    ui.seYearModified->selectAll();
    QTest::keyClicks(ui.seYearModified, QStringLiteral("1850"));
    ui.btnSet->click();
    ExpectOneFileDateError();
    EXPECT_TRUE(SameMTime(MTime(tree), before));

    // An emptied editor gets its value back.
    ui.seDayModified->selectAll();
    QTest::keyClick(ui.seDayModified, Qt::Key_Delete);
    QTest::keyClick(ui.seDayModified, Qt::Key_Return);
    EXPECT_EQ(ui.seDayModified->value(), 10);
    EXPECT_EQ(ui.seDayModified->text(), QStringLiteral("10"));
}

struct ApplyCase {
    Wall entered;
    bool accepted;
    // What the display shows once the tree is read again.
    const char* reread;
};

TEST_F(MainFormFileTimeTest, ApplyingADateWritesItAtEvenSecondsOrRefusesIt) {
    const ApplyCase cases[] = {
        {{2024, 12, 5, 23, 55, 55}, true, "  05-12-2024 23:55:54  "},
        {{1980, 1, 1, 0, 0, 0}, true, "  01-01-1980 00:00:00  "},
        // Written, but the packed form cannot hold it when read back.
        {{2050, 6, 15, 12, 0, 0}, true, "geen datum gevonden"},
        {{1899, 6, 15, 12, 0, 0}, false, "  05-03-2024 10:15:32  "},
        {{1979, 12, 31, 23, 59, 59}, false, "  05-03-2024 10:15:32  "},
        {{2100, 1, 1, 0, 0, 0}, false, "  05-03-2024 10:15:32  "},
    };
    const std::string tree = MakeFile("Jansen.aldfaer");
    TMainForm& f = StartOn(tree);
    const MainControls ui(f);
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.entered));
        messages.clear();
        SetWallMTime(tree, {2024, 3, 5, 10, 15, 32});
        ui.btnReopenStamboom->click();
        const struct timespec before = MTime(tree);
        const PackedFileDate remembered = f.session().rememberedTime().packed();
        SetEditors(ui, c.entered);

        ui.btnSet->click();
        if (c.accepted) {
            EXPECT_TRUE(messages.empty());
            Wall expected = c.entered;
            expected.second -= expected.second % 2;
            EXPECT_EQ(WallMTime(tree), expected);
            EXPECT_EQ(MTime(tree).tv_nsec, 0);
        } else {
            ExpectOneFileDateError();
            EXPECT_TRUE(SameMTime(MTime(tree), before));
        }
        // Nothing is read again until a refresh.
        EXPECT_EQ(ui.TimeDisplay->text(), QStringLiteral("  05-03-2024 10:15:32  "));
        EXPECT_EQ(f.session().rememberedTime().packed(), remembered);

        ui.btnReopenStamboom->click();
        EXPECT_EQ(ui.TimeDisplay->text(), QString::fromUtf8(c.reread));
    }
}

// After a change of folder the remembered time may belong to the previous tree; the reset must not
// write it onto the new one, nor back onto the old one.
TEST_F(MainFormFileTimeTest, ResetAfterAFolderChangeToAnUnreadableTreeTouchesNoFile) {
    struct Case {
        const char* name;
        bool exists;
    };
    for (const Case& c : {Case{"missing tree", false}, Case{"tree dated before 1980", true}}) {
        SCOPED_TRACE(c.name);
        const std::string base = c.exists ? "exists" : "missing";
        const std::string a = MakeFile(base + "/A.aldfaer");
        SetWallMTime(a, {2024, 3, 5, 10, 15, 33}, 742'000'000);
        const std::string b = TempPath(base + "/B.aldfaer");
        if (c.exists) {
            MakeFile(base + "/B.aldfaer");
            SetWallMTime(b, {1975, 6, 1, 12, 0, 0});
        }
        WriteSettings("[Options]\r\ncAldfaerMap=" + MakeAldfaerFolder(base + "/ald1", a) + "\r\n");
        messages.clear();
        TMainForm& f = Start();
        const PackedFileDate rememberedA = f.session().rememberedTime().packed();
        ASSERT_GT(rememberedA, 0);
        const struct timespec aBefore = MTime(a);
        const struct timespec bBefore = MTime(b);

        ChangeFolder(MakeAldfaerFolder(base + "/ald2", b));
        EXPECT_EQ(MainControls(f).TimeDisplay->text(), kNoDate);
        EXPECT_EQ(f.session().rememberedTime().packed(), rememberedA);
        EXPECT_EQ(MainControls(f).stLastDatabaseName->text().toStdString(), b);

        MainControls(f).btnReset->click();
        ExpectOneFileDateError();
        EXPECT_TRUE(SameMTime(MTime(a), aBefore));
        EXPECT_EQ(std::filesystem::exists(ToFsPath(b)), c.exists);
        if (c.exists) {
            EXPECT_TRUE(SameMTime(MTime(b), bBefore));
        }
        // A writable tree refused for another reason: the attribute is not the trouble.
        EXPECT_FALSE(RecoveryOffered());
        Finish();
    }
}

TEST_F(MainFormFileTimeTest, ResetAfterAFolderChangeToAReadableTreeRestoresThatTree) {
    const std::string a = MakeFile("A.aldfaer");
    SetWallMTime(a, {2024, 3, 5, 10, 15, 33}, 742'000'000);
    const std::string c = MakeFile("C.aldfaer");
    SetWallMTime(c, {2022, 7, 9, 14, 20, 11});
    TMainForm& f = StartOn(a);
    const struct timespec aBefore = MTime(a);

    ChangeFolder(MakeAldfaerFolder("ald2", c));
    EXPECT_EQ(MainControls(f).TimeDisplay->text(), QStringLiteral("  09-07-2022 14:20:10  "));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Morvane " MORVANE_VERSION " | C.aldfaer"));
    SetWallMTime(c, {2025, 1, 2, 3, 4, 5});

    MainControls(f).btnReset->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(WallMTime(c), (Wall{2022, 7, 9, 14, 20, 10}));
    EXPECT_TRUE(SameMTime(MTime(a), aBefore));
    EXPECT_EQ(Editors(MainControls(f)), (EditorValues{9, 7, 2022, 14, 20, 10, 0}));
}

TEST_F(MainFormFileTimeTest, ArrowLiesBetweenTheTimeDisplayAndTheResetButton) {
    const std::string tree = MakeFile("Jansen.aldfaer");
    SetWallMTime(tree, {2024, 3, 5, 10, 15, 32});
    TMainForm& f = StartOn(tree);
    const MainControls ui(f);
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "no date" : "a date");
        if (missing) {
            std::filesystem::remove(ToFsPath(tree));
            ui.btnReopenStamboom->click();
            ASSERT_EQ(ui.TimeDisplay->text(), kNoDate);
        }
        QWidget* client = ui.GroupBox2Client;
        const QRect display(ui.TimeDisplay->mapTo(client, QPoint()), ui.TimeDisplay->size());
        const QRect arrow(ui.ShapeLine1->mapTo(client, QPoint()), ui.ShapeLine1->size());
        const QRect button(ui.btnReset->mapTo(client, QPoint()), ui.btnReset->size());
        EXPECT_EQ(display.width(), ui.TimeDisplay->sizeHint().width());
        EXPECT_GT(arrow.width(), 0);
        EXPECT_GT(arrow.left(), display.right());
        EXPECT_LT(arrow.right(), button.left());
    }
}

// An edit made outside: new contents, the same size, and the time that saving gives.
void EditTree(const std::string& tree, const std::string& contents, const Wall& savedAt) {
    std::ofstream(ToFsPath(tree), std::ios::binary | std::ios::trunc) << contents;
    SetWallMTime(tree, savedAt);
}

const QString kContentsChanged =
    QStringLiteral("De inhoud van Jansen.aldfaer is veranderd sinds Morvane de datum onthield.\r"
                   "Met de oude datum kan een synchronisatie- of back-upprogramma deze wijzigingen overslaan.\r\r"
                   "Toch de oude datum terugzetten?");

TEST_F(MainFormFileTimeTest, ResetOverChangedContentsAsksAndNeeWritesNothing) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Ja" : "Nee");
        const std::string tree = MakeFile(yes ? "ja/Jansen.aldfaer" : "nee/Jansen.aldfaer", "tree");
        SetWallMTime(tree, {2024, 3, 5, 10, 15, 33}, 742'000'000);
        TMainForm& f = StartOn(tree);
        const MainControls ui(f);
        ASSERT_TRUE(WaitFor([&f] { return f.session().RememberedContentReady(); }));
        EditTree(tree, "TREE", {2024, 8, 1, 12, 0, 1});
        const struct timespec edited = MTime(tree);
        questions.clear();
        answerToQuestions = yes;

        ui.btnReset->click();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], kContentsChanged);
        EXPECT_TRUE(messages.empty());
        if (yes) {
            EXPECT_EQ(WallMTime(tree), (Wall{2024, 3, 5, 10, 15, 32}));
        } else {
            EXPECT_TRUE(SameMTime(MTime(tree), edited));
        }

        // A time chosen by hand is written without a question: the user meant it.
        SetEditors(ui, {2024, 12, 5, 23, 55, 55});
        ui.btnSet->click();
        EXPECT_EQ(questions.size(), 1u);
        EXPECT_EQ(WallMTime(tree), (Wall{2024, 12, 5, 23, 55, 54}));
        Finish();
    }
}

TEST_F(MainFormFileTimeTest, ResetOverChangedContentsThatCannotBeReadGoesAheadAsAlways) {
    const std::string tree = MakeFile("Jansen.aldfaer", "tree");
    SetWallMTime(tree, {2024, 3, 5, 10, 15, 33});
    TMainForm& f = StartOn(tree);
    const MainControls ui(f);
    // As a tree another program holds locked: its time can be read, its contents cannot.
    class Unreadable : public ContentReader {
        std::optional<ContentReading> Read(const std::string&, const KeepReading&) override { return std::nullopt; }
    };
    f.setContentReader(std::make_shared<Unreadable>());
    ui.btnReopenStamboom->click();
    EditTree(tree, "TREE", {2024, 8, 1, 12, 0, 1});

    ui.btnReset->click();
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(WallMTime(tree), (Wall{2024, 3, 5, 10, 15, 32}));
}

// Reads at once but holds every result back until released (or told to stop), as a large tree on
// a slow disk would take its time. Its readings share what they use: one told to stop may still be
// running when the test has ended.
class HeldReader : public ContentReader {
public:
    std::optional<ContentReading> Read(const std::string& path, const KeepReading& keepReading) override {
        const std::optional<ContentReading> read = FingerprintFile(path, keepReading);
        ++reads_;
        while (!released_) {
            if (!keepReading()) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return read;
    }
    void Release() { released_ = true; }
    // How many readings have read their file (and may still be held).
    int reads() const { return reads_; }

private:
    std::atomic<bool> released_ = false;
    std::atomic<int> reads_ = 0;
};

QProgressDialog* ShownProgress() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<QProgressDialog*>(window); progress != nullptr && progress->isVisible()) {
            return progress;
        }
    }
    return nullptr;
}

TEST_F(MainFormFileTimeTest, ResetWaitsForTheFingerprintWithAProgressWindowThatCanCancel) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "waited");
        const std::string tree = MakeFile(cancel ? "c/Jansen.aldfaer" : "w/Jansen.aldfaer", "tree");
        SetWallMTime(tree, {2024, 3, 5, 10, 15, 33});
        TMainForm& f = StartOn(tree);
        const MainControls ui(f);
        auto held = std::make_shared<HeldReader>();
        f.setContentReader(held);
        ui.btnReopenStamboom->click();
        ASSERT_TRUE(WaitFor([&held] { return held->reads() == 1; })); // the remembered contents, read and held
        EditTree(tree, "TREE", {2024, 8, 1, 12, 0, 1});
        const struct timespec edited = MTime(tree);
        questions.clear();
        answerToQuestions = true;

        // Looked at while the reset waits: the window is alive and shows where it stands.
        QString shownLabel;
        QTimer::singleShot(800, [&] {
            if (QProgressDialog* progress = ShownProgress()) {
                shownLabel = progress->labelText();
                if (cancel) {
                    progress->findChild<QPushButton*>()->click();
                }
            }
            held->Release();
        });
        ui.btnReset->click();
        EXPECT_EQ(shownLabel, QStringLiteral("De inhoud van de stamboom wordt vergeleken..."));
        EXPECT_EQ(ShownProgress(), nullptr);
        if (cancel) {
            EXPECT_TRUE(questions.empty());
            EXPECT_TRUE(SameMTime(MTime(tree), edited));
        } else {
            EXPECT_EQ(questions.size(), 1u);
            EXPECT_EQ(WallMTime(tree), (Wall{2024, 3, 5, 10, 15, 32}));
        }
        Finish();
    }
}

// A tree of two blocks of the reading (256 KiB each), so an outside save can land between them.
constexpr std::size_t kTwoBlocks = 2 * 256 * 1024;
const Wall kSavedAt{2024, 8, 1, 12, 0, 1};

// An outside save of one byte at `offset`, the size unchanged, with the time that saving gives. Made
// from the reading's own thread, so no test assertion here.
void SaveEditAt(const std::string& tree, std::size_t offset) {
    std::fstream file(ToFsPath(tree), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put('#');
    file.close();
    struct timespec saved {};
    saved.tv_sec =
        WallSeconds(kSavedAt.year, kSavedAt.month, kSavedAt.day, kSavedAt.hour, kSavedAt.minute, kSavedAt.second) -
        OffsetNow();
    SetMTime(tree, saved);
}

enum class EditWhen { BeforeReading, BetweenBlocks, AfterReading };
struct EditCase {
    const char* name;
    int reading; // 1: made when the time is remembered; 2: the reset's own
    EditWhen when;
    std::size_t offset; // a byte of the second block is still to be read between the blocks
    bool yes;
};

// Reads the tree as the program does, and saves an edit into it at the case's moment.
class EditingReader : public ContentReader {
public:
    explicit EditingReader(const EditCase& c) : case_(c) {}

    std::optional<ContentReading> Read(const std::string& path, const KeepReading& keepReading) override {
        const bool here = ++readings_ == case_.reading;
        if (here && case_.when == EditWhen::BeforeReading) {
            SaveEditAt(path, case_.offset);
        }
        bool saved = false;
        auto read = FingerprintFile(path, [&] {
            if (here && case_.when == EditWhen::BetweenBlocks && !saved) {
                saved = true;
                SaveEditAt(path, case_.offset);
            }
            return keepReading();
        });
        if (here && case_.when == EditWhen::AfterReading) {
            SaveEditAt(path, case_.offset);
        }
        return read;
    }

private:
    const EditCase case_;
    std::atomic<int> readings_ = 0;
};

// The remembered reading takes its bytes after the time was read, and the reset's own reading ends
// before the time is written: an edit saved in either gap would otherwise be taken for no edit.
TEST_F(MainFormFileTimeTest, AnEditSavedWhileTheContentsAreReadIsNeverHidden) {
    const EditCase cases[] = {
        {"after the time was read, before its reading", 1, EditWhen::BeforeReading, 10, false},
        {"in the remembered reading, into the block still to come", 1, EditWhen::BetweenBlocks, kTwoBlocks - 10, false},
        {"in the reset's reading, into the block already read", 2, EditWhen::BetweenBlocks, 10, false},
        {"after the reset's reading, before the time is written", 2, EditWhen::AfterReading, 10, false},
        {"after the reset's reading, Ja", 2, EditWhen::AfterReading, 10, true},
    };
    int n = 0;
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tree = MakeFile(std::to_string(++n) + "/Jansen.aldfaer", std::string(kTwoBlocks, 't'));
        SetWallMTime(tree, {2024, 3, 5, 10, 15, 33}, 742'000'000);
        TMainForm& f = StartOn(tree);
        const MainControls ui(f);
        f.setContentReader(std::make_shared<EditingReader>(c));
        ui.btnReopenStamboom->click();
        AwaitContentReading();
        questions.clear();
        answerToQuestions = c.yes;

        ui.btnReset->click();
        EXPECT_EQ(questions.size(), 1u);
        for (const QString& question : questions) {
            EXPECT_EQ(question, kContentsChanged);
        }
        EXPECT_TRUE(messages.empty());
        const Wall expected = c.yes ? Wall{2024, 3, 5, 10, 15, 32} : kSavedAt;
        EXPECT_EQ(WallMTime(tree), expected);
        Finish();
    }
}

// The exact reset is what a settings file without the key gets; with it, box 2 shows the seconds the
// reset writes back. Switched off, the time shown and written is the even second below.
TEST_F(MainFormFileTimeTest, ExactResetRestoresTheNanosecondsUnlessSwitchedOff) {
    struct Case {
        const char* name;
        const char* key; // the ExactReset line in the settings file
        bool exact;
        const char* keptKey; // after the menu item was switched once
    };
    const Case cases[] = {
        {"no key: exact", "", true, "ExactReset=0"},
        {"ExactReset=1", "ExactReset=1\r\n", true, "ExactReset=0"},
        {"ExactReset=0", "ExactReset=0\r\n", false, "ExactReset=1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tree = MakeFile(std::to_string(++n) + "/Jansen.aldfaer");
        SetWallMTime(tree, {2024, 3, 5, 10, 15, 33}, 742'123'456);
        const std::string aldfaer = MakeAldfaerFolder("ald" + std::to_string(n), tree);
        const std::string before = "; eigen regel\r\n[Options]\r\ncAldfaerMap=" + aldfaer + "\r\n" + c.key +
                                   "mnSelected=1\r\nmnAllemaal=0\r\nGrKl=0\r\n[Window]\r\nTop=40\r\nLeft=50\r\n";
        WriteSettings(before);
        TMainForm& f = Start();
        const MainControls ui(f);
        EXPECT_EQ(ui.mnExactReset->isChecked(), c.exact);
        EXPECT_TRUE(ui.mnExactReset->isCheckable());
        EXPECT_EQ(ui.mnExactReset->text(), QStringLiteral("Exacte tijd terugzetten"));
        const QString shown =
            c.exact ? QStringLiteral("  05-03-2024 10:15:33  ") : QStringLiteral("  05-03-2024 10:15:32  ");
        EXPECT_EQ(ui.TimeDisplay->text(), shown);
        // Switching shows at once what the reset would write then.
        const QString other =
            c.exact ? QStringLiteral("  05-03-2024 10:15:32  ") : QStringLiteral("  05-03-2024 10:15:33  ");
        ui.mnExactReset->trigger();
        EXPECT_EQ(ui.TimeDisplay->text(), other);
        ui.mnExactReset->trigger();
        EXPECT_EQ(ui.TimeDisplay->text(), shown);
        SetWallMTime(tree, {2024, 8, 1, 12, 0, 0});

        ui.btnReset->click();
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(ui.TimeDisplay->text(), shown);
        if (c.exact) {
            EXPECT_EQ(WallMTime(tree), (Wall{2024, 3, 5, 10, 15, 33}));
            // To the step the file system keeps: the nanosecond on Linux, 100 ns on Windows.
            EXPECT_EQ(MTime(tree).tv_nsec, 742'123'456 - 742'123'456 % kFileTimeStepNs);
        } else {
            EXPECT_EQ(WallMTime(tree), (Wall{2024, 3, 5, 10, 15, 32}));
            EXPECT_EQ(MTime(tree).tv_nsec, 0);
        }

        ui.mnExactReset->trigger();
        EXPECT_EQ(ui.mnExactReset->isChecked(), !c.exact);
        Finish();
        std::string after = before;
        if (*c.key == 0) {
            after.replace(after.find("[Window]"), 0, std::string(c.keptKey) + "\r\n");
        } else {
            after.replace(after.find("ExactReset="), 12, c.keptKey);
        }
        EXPECT_EQ(ReadSettings(), after);
    }
}

} // namespace
} // namespace morvane::test
