/*
 * Exercises the main window's tree list from its sources to its drop-down: entries from the
 * history and the folder search, the width and height of the opened list, choosing and reopening a
 * tree, and stopping a running search. Most tests write the settings through the fixture, start
 * the window and drive it with menu actions, then compare the combo box, captions and session. A
 * search runs inside the call that starts it, so timers look at its dialog from the nested event
 * loop. Search hooks are set through free functions and outlive a window, hence the guards that
 * clear them.
 */
#include "MainFormTreeListFixture.h"

#include "gui/shared/Scaling.h"

#include "core/trees/DropDownRule.h"
#include "core/trees/FindTreeFiles.h"
#include "core/trees/TreePaths.h"
#include "gui/mainwindow/TreeSearchDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace morvane::test {
namespace {

// The expected tool tips, one for each source. With both sources on, the all-trees hint is the one
// that remains.
const QString kHistoryHint = QStringLiteral("eerder gebruikte stambomen");
const QString kAllTreesHint = QStringLiteral("alle stambomen in de actieve Aldfaer folder");

using test::Q;
// The using-declaration above is needed: inside the unnamed namespace this overload would hide
// test::Q, and Q(s) below would not find the one for a single string. Order and duplicates are
// kept, since the list tests compare both.
QStringList Q(const std::vector<std::string>& list) {
    QStringList out;
    for (const std::string& s : list) {
        out << Q(s);
    }
    return out;
}

// processEvents never blocks, so it never reaches the idle moment (aboutToBlock) that updates the
// reset button; this lets the loop wait briefly each round.
// Resets the search hook also when an assertion ends the test early.
struct HookGuard {
    explicit HookGuard(std::function<void(const std::string&)> hook) { SetSearchFolderHook(std::move(hook)); }
    ~HookGuard() { SetSearchFolderHook({}); }
    // A copy would clear the hook in its destructor while the first guard still counts on it.
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;
};

// The same guard for the hook that runs for each entry looked at, rather than for each folder. Its
// destructor sets an empty hook and does not restore an earlier one, so two of these must not be
// nested.
struct EntryHookGuard {
    explicit EntryHookGuard(std::function<void()> hook) { SetSearchEntryHook(std::move(hook)); }
    ~EntryHookGuard() { SetSearchEntryHook({}); }
    EntryHookGuard(const EntryHookGuard&) = delete;
    EntryHookGuard& operator=(const EntryHookGuard&) = delete;
};

// Calls `seen` once, with the dialog, when the search's progress dialog is up.
struct SearchDialogSpy {
    QTimer timer;
    bool called = false;
    explicit SearchDialogSpy(std::function<void(QWidget*)> seen) {
        // The lambda holds `this`, so a spy must stay where it was built. The connection ends with
        // the timer, which is a member.
        QObject::connect(&timer, &QTimer::timeout, [this, seen = std::move(seen)] {
            QWidget* modal = QApplication::activeModalWidget();
            // Other modal windows are passed over by the object name; the timer simply tries again
            // at its next tick.
            if (!called && modal != nullptr && modal->objectName() == QStringLiteral("TreeSearchDialog")) {
                // Set before the call: `seen` may run events itself, and a tick in there must not
                // call it a second time.
                called = true;
                seen(modal);
            }
        });
        timer.start(10);
    }
};

TEST_F(TreeListTest, SourcesFollowTheCheckMarks) {
    // Four history entries of which two survive: gone.aldf does not exist and sub is a folder. B
    // stands before A to show that the history's order is kept, not sorted.
    const std::vector<std::string> history = {Tree("B.aldf"), Tree("gone.aldf"), Tree("sub"), Tree("A.aldf")};
    const QStringList fromHistory = {Q(Tree("B.aldf")), Q(Tree("A.aldf"))};
    // A, B and sub/C.ALDF: the search goes into subfolders and matches the extension in capitals
    // too, while notes.txt stays out.
    const QStringList all = Q(AllTrees());
    ASSERT_EQ(all.size(), 3);
    const QString earlierHint = QStringLiteral("vorige hint");

    struct Case {
        const char* name;
        bool selected;
        bool all;
        QStringList entries;
        QString hint;
    };
    const Case cases[] = {
        {"history, a gone entry and a folder skipped", true, false, fromHistory, kHistoryHint},
        {"all trees", false, true, all, kAllTreesHint},
        {"both: history first, duplicates kept", true, true, fromHistory + all, kAllTreesHint},
        {"neither: empty, hint kept", false, false, {}, earlierHint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(c.selected, c.all, history);
        EXPECT_EQ(Controls().mnSelected->isChecked(), c.selected);
        EXPECT_EQ(Controls().mnAllemaal->isChecked(), c.all);
        ExpectList(c.entries);
        // Only a filled source rewrites the hint. The list is built again by checking the folder again.
        Combo()->setToolTip(earlierHint);
        PressEnterInFolderBox();
        // The same entries again, not twice as many: a rebuild replaces the list.
        ExpectList(c.entries);
        EXPECT_EQ(Combo()->toolTip(), c.hint);
        // Ends this case's window, so that the next round starts from its own settings.
        Finish();
    }
}

TEST_F(TreeListTest, ListThatBecomesEmptyClearsSelectionAndText) {
    StartWith(true, false, {Tree("B.aldf")});
    ExpectList({Q(Tree("B.aldf"))});
    // A combo box with no current entry would show its placeholder, so an empty one is part of "no
    // text".
    EXPECT_TRUE(Combo()->placeholderText().isEmpty());
    std::filesystem::remove(ToFsPath(TempPath("stambomen/B.aldf")));
    // Rebuilds from the unchanged history, whose one file is now gone. ExpectList then wants index
    // -1, no text and a count of 0.
    Controls().mnSelected->trigger();
    ExpectList({});
}

TEST_F(TreeListTest, FillingSelectsTheFirstEntryWithoutChoosingIt) {
    // The last-used tree is A; the list starts with B.
    StartWith(true, false, {Tree("B.aldf"), Tree("A.aldf")});
    // A marker text: choosing a tree writes its path here, so the marker survives only if the
    // rebuild did not count as a choice.
    Controls().Label1->setText(QStringLiteral("eerder"));
    const QString title = form->windowTitle();

    Controls().mnSelected->trigger();
    // The list stands on B while the session still works on A; the two are separate until the user
    // picks an entry.
    EXPECT_EQ(Combo()->currentText(), Q(Tree("B.aldf")));
    EXPECT_EQ(form->session().selectedTree(), Tree("A.aldf"));
    EXPECT_EQ(form->session().rememberedTime().file(), Tree("A.aldf"));
    EXPECT_EQ(Controls().Label1->text(), QStringLiteral("eerder"));
    EXPECT_TRUE(form->session().resetEnabled());
    EXPECT_EQ(form->windowTitle(), title);
}

// The cases pin the rule as a running width that starts at the control's 224. Up to 17 entries, an
// entry wider than the running width less 5 sets it to its own width plus 16: 225 gives 241, and
// 228 is then not above 236, so 241 stays. From 18 entries both numbers are 25: 225 gives 250, and
// 228 is above 225, so it becomes 253. Equal numbers make the widest entry win in either order;
// unequal ones make the order count.
TEST(TreeListDropDownRule, WidthFromControlAndEntries) {
    const std::vector<int> seventeen(17, 100);
    const std::vector<int> eighteen(18, 100);
    // Puts the given widths in front and drops as many from the end, so the list keeps its 17 or
    // 18 entries, the number that selects the rule. The remaining entries of 100 are too narrow to
    // matter.
    auto with = [](std::vector<int> widths, std::initializer_list<int> first) {
        widths.insert(widths.begin(), first);
        widths.resize(widths.size() - first.size());
        return widths;
    };
    struct Case {
        const char* name;
        std::vector<int> widths;
        int expected;
    };
    const Case cases[] = {
        {"no entries", {}, 224},
        {"few: exactly control - 5 is not wider", {219}, 224},
        {"few: one pixel more adds 16", {220}, 236},
        {"few: 225 then 228", {225, 228}, 241},
        {"few: 228 then 225", {228, 225}, 244},
        {"17 entries still use test 5 / add 16", with(seventeen, {210}), 224},
        {"18 entries use test 25 / add 25", with(eighteen, {210}), 235},
        {"18 entries: exactly control - 25 is not wider", with(eighteen, {199}), 224},
        {"18 entries: the widest wins whatever the order", with(eighteen, {225, 228}), 253},
        {"17 entries: 228 then 225", with(seventeen, {228, 225}), 244},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DroppedWidth(224, c.widths, 16), c.expected);
    }
}

TEST_F(TreeListTest, DropDownFitsTheLongestEntryInTheCombosFont) {
    const std::string longName = std::string(30, 'w') + ".aldf";
    MakeFile("stambomen/" + longName);
    StartWith(true, false, {Tree("A.aldf"), Tree(longName), Tree("B.aldf")});
    QComboBox* combo = Combo();
    EXPECT_EQ(combo->maxVisibleItems(), 16);

    // Recomputed at each call from the current entries, in list order and in the combo's own font,
    // so it serves both before and after the long entry is removed.
    auto expected = [combo] {
        const QFontMetrics metrics(combo->font());
        std::vector<int> widths;
        for (int i = 0; i < combo->count(); ++i) {
            widths.push_back(metrics.horizontalAdvance(combo->itemText(i)));
        }
        return DroppedWidth(combo->width(), widths, 16);
    };
    const int wide = expected();
    // Makes sure the long entry really widens the list; otherwise a list that just took the
    // control's width would pass as well.
    EXPECT_GT(wide, combo->width() + 100);
    combo->showPopup();
    EXPECT_EQ(Popup(combo)->width(), wide);
    combo->hidePopup();

    // Dropping the list down measures it again, from the control's own width.
    std::filesystem::remove(ToFsPath(TempPath("stambomen/" + longName)));
    // Rebuilds the list without the long entry, whose file no longer exists.
    Controls().mnSelected->trigger();
    ASSERT_EQ(combo->count(), 2);
    combo->showPopup();
    EXPECT_EQ(Popup(combo)->width(), expected());
    // The earlier, wider measure must not linger in the popup.
    EXPECT_LT(Popup(combo)->width(), wide);
    combo->hidePopup();
}

// Qt widens a list to its widest entry by itself; the rule, which up to 17 entries depends on their
// order, must have the last word. Two entries some 420 and 430 pixels wide in the 179-pixel box give
// the first one plus 16 in the one order and the second plus 16 in the other, where Qt made both 458.
TEST_F(TreeListTest, DropDownIsExactlyAsWideAsTheRuleInEitherOrder) {
    StartWith(true, false, {});
    QComboBox* combo = Combo();
    ASSERT_EQ(combo->width(), FromDesign(224));
    const QFontMetrics metrics(combo->font());
    // Adds letters until the text is at least `pixels` wide, so the result overshoots by less than
    // one "n". That is why 417 and 425 are asked for and the real widths are measured again below.
    auto entryOfWidth = [&metrics](int pixels) {
        QString text = QStringLiteral("Stamboom ");
        while (metrics.horizontalAdvance(text) < pixels) {
            text += QLatin1Char('n');
        }
        return text;
    };
    const QString shorter = entryOfWidth(417);
    const QString longer = entryOfWidth(425);
    // With widths of 420 and 430: the first gives 436, and 430 is not above 431, so 436 stays.
    // Reversed, 430 gives 446 and 420 changes nothing.
    const int inOrder =
        DroppedWidth(combo->width(), {metrics.horizontalAdvance(shorter), metrics.horizontalAdvance(longer)}, 16);
    const int reversed =
        DroppedWidth(combo->width(), {metrics.horizontalAdvance(longer), metrics.horizontalAdvance(shorter)}, 16);
    // Guards the choice of widths. If the font put them more than 11 pixels apart, the second
    // entry would widen the list too and both orders would end at the same width, leaving nothing
    // to tell apart.
    ASSERT_NE(inOrder, reversed);

    for (const auto& [entries, width] :
         {std::pair{QStringList{shorter, longer}, inOrder}, std::pair{QStringList{longer, shorter}, reversed}}) {
        SCOPED_TRACE(width);
        combo->clear();
        combo->addItems(entries);
        combo->showPopup();
        EXPECT_TRUE(Popup(combo)->isVisible());
        EXPECT_EQ(Popup(combo)->width(), width);
        // The popup keeps the combo's left edge, so the extra width goes to the right.
        EXPECT_EQ(Popup(combo)->x(), combo->mapToGlobal(QPoint(0, 0)).x());
        combo->hidePopup();
    }
}

// A long list drops down 16 rows high and scrolls (Fusion would otherwise fill the screen with it).
TEST_F(TreeListTest, DropDownShowsSixteenRowsAndScrolls) {
    // An empty history leaves the combo empty, so the 5000 entries can be added directly without
    // making files.
    StartWith(true, false, {});
    QComboBox* combo = Combo();
    QStringList entries;
    for (int i = 0; i < 5'000; ++i) {
        entries << QStringLiteral("T%1.aldf").arg(i);
    }
    combo->addItems(entries);
    combo->showPopup();
    const QAbstractItemView* view = combo->view();
    // Measured once the popup is open. One row stands for the others, as the entries are all plain
    // text in one font.
    const int row = view->visualRect(view->model()->index(0, 0)).height();
    ASSERT_GT(row, 0);
    // The viewport must hold exactly 16 whole rows; the popup around it may add no more than the
    // frames.
    EXPECT_EQ(view->viewport()->height(), 16 * row);
    const QMargins frame = Popup(combo)->contentsMargins();
    EXPECT_LE(Popup(combo)->height(), 16 * row + 2 * view->frameWidth() + frame.top() + frame.bottom());
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    combo->hidePopup();
}

TEST_F(TreeListTest, ChoiceShowsThePathAndReopenBringsTheLastUsedTreeBack) {
    StartWith(true, false, {Tree("A.aldf"), Tree("B.aldf")});
    // A time unlike that of a file just made, so the year editor can show 2001 only by reading B.
    SetWallMTime(TempPath("stambomen/B.aldf"), {2001, 2, 3, 4, 5, 6});
    QPushButton* reset = Controls().btnReset;
    QLabel* label1 = Controls().Label1;
    // The session's flag changes at once, but the button follows when the event loop goes idle.
    // The button is therefore waited for, here and below, while the flag is checked directly.
    ASSERT_TRUE(WaitFor([reset] { return reset->isEnabled(); }));

    Choose(1);
    EXPECT_EQ(form->session().selectedTree(), Tree("B.aldf"));
    EXPECT_EQ(form->session().rememberedTime().file(), Tree("B.aldf"));
    EXPECT_EQ(Controls().seYearModified->value(), 2001);
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("B.aldf")));
    EXPECT_EQ(label1->text(), Q(Tree("B.aldf")));
    EXPECT_TRUE(label1->isEnabled());
    EXPECT_FALSE(form->session().resetEnabled());
    EXPECT_TRUE(WaitFor([reset] { return !reset->isEnabled(); }));
    // The last-used tree stays named for the reopen button.
    EXPECT_EQ(Controls().stLastDatabaseName->text(), Q(Tree("A.aldf")));

    Controls().btnReopenStamboom->click();
    EXPECT_EQ(form->session().selectedTree(), Tree("A.aldf"));
    EXPECT_EQ(form->session().rememberedTime().file(), Tree("A.aldf"));
    // Back on the last-used tree, the label for a chosen tree returns to its disabled placeholder.
    EXPECT_EQ(label1->text(), QStringLiteral("..."));
    EXPECT_FALSE(label1->isEnabled());
    EXPECT_TRUE(form->session().resetEnabled());
    EXPECT_TRUE(WaitFor([reset] { return reset->isEnabled(); }));
}

// The last-used tree's name is a button of its own: a click on it does what the reopen button does.
TEST_F(TreeListTest, ClickOnTheLastUsedTreeReopensIt) {
    StartWith(true, false, {Tree("A.aldf"), Tree("B.aldf")});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Choose(1);
    ASSERT_EQ(form->session().selectedTree(), Tree("B.aldf"));
    ASSERT_FALSE(form->session().resetEnabled());

    // The click goes to the label itself, so the path through its own mouse handling is tested,
    // not the button's.
    QTest::mouseClick(Controls().stLastDatabaseName, Qt::LeftButton);
    EXPECT_EQ(form->session().selectedTree(), Tree("A.aldf"));
    EXPECT_EQ(form->session().rememberedTime().file(), Tree("A.aldf"));
    EXPECT_EQ(Controls().Label1->text(), QStringLiteral("..."));
    EXPECT_TRUE(form->session().resetEnabled());
}

TEST_F(TreeListTest, ModeSwitchRebuildsButKeepsTheChosenTree) {
    StartWith(true, false, {Tree("A.aldf"), Tree("B.aldf")});
    QAction* selected = Controls().mnSelected;
    QAction* all = Controls().mnAllemaal;
    Choose(1);
    ASSERT_EQ(form->session().selectedTree(), Tree("B.aldf"));

    // The settings can switch both sources on, but the menu acts as a choice between two: checking
    // one item unchecks the other.
    all->trigger();
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(selected->isChecked());
    // ExpectList wants the first entry current although B is the chosen tree; the rebuild moves
    // the list's selection and leaves the session alone.
    ExpectList(Q(AllTrees()));
    EXPECT_EQ(Combo()->toolTip(), kAllTreesHint);
    EXPECT_EQ(form->session().selectedTree(), Tree("B.aldf"));
    EXPECT_EQ(Controls().Label1->text(), Q(Tree("B.aldf")));

    selected->trigger();
    EXPECT_TRUE(selected->isChecked());
    EXPECT_FALSE(all->isChecked());
    ExpectList({Q(Tree("A.aldf")), Q(Tree("B.aldf"))});
    EXPECT_EQ(form->session().selectedTree(), Tree("B.aldf"));

    // Clicking the checked item rebuilds in the same mode.
    std::filesystem::remove(ToFsPath(TempPath("stambomen/A.aldf")));
    selected->trigger();
    EXPECT_TRUE(selected->isChecked());
    EXPECT_FALSE(all->isChecked());
    ExpectList({Q(Tree("B.aldf"))});
}

// Watches for the search dialog while a search runs in a nested event loop.
struct DialogWatch {
    QStringList counts; // each distinct text of the count label, in order
    // Stays false when no tick found the dialog, which is what the fast search's test checks.
    bool seen = false;
    // Once the count has changed, stops the search the way the user would: "Stoppen", Escape, the close box.
    std::function<void(QWidget* dialog)> stop;
    bool stopped = false;
    QTimer timer;

    // Looks every 20 ms, from within the search's own event loop, because the test's code stands
    // still in trigger() until the search ends. Stop the timer after that call, so that later
    // windows are not examined.
    DialogWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal->objectName() != QStringLiteral("TreeSearchDialog")) {
                return;
            }
            seen = true;
            const auto* count = modal->findChild<QLabel*>(QStringLiteral("lbFound"));
            // Consecutive equal texts are stored once, so the list shows how the count moved and
            // not how often the timer ticked.
            if (count != nullptr && (counts.isEmpty() || counts.last() != count->text())) {
                counts << count->text();
            }
            // Two different texts mean the count has moved at least once, so the stop falls in the
            // middle of a search that has already found something.
            if (stop && !stopped && counts.size() >= 2) {
                // Set first, as closing the dialog can run events and bring another tick here.
                stopped = true;
                stop(modal);
            }
        });
        timer.start(20);
    }
};

TEST_F(TreeListTest, LongSearchShowsProgressAndStopKeepsWhatWasFound) {
    // Nine more folders with one tree each. With A, B and C that makes 12 trees in 11 folders,
    // counting the top folder and sub.
    for (int i = 0; i < 9; ++i) {
        MakeFile("stambomen/f" + std::to_string(i) + "/T" + std::to_string(i) + ".aldf");
    }
    const struct {
        const char* name;
        std::function<void(QWidget*)> stop;
    } ways[] = {
        {"Stoppen", [](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("btnStop"))->click(); }},
        {"Escape", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", [](QWidget* d) { d->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        StartWith(true, false, {});
        // Taken before the slow hook is set, so the reference list is built at full speed.
        const QStringList full = Q(AllTrees());
        ASSERT_EQ(full.size(), 12);

        // 150 ms for each of 11 folders makes about 1.6 seconds, time enough for the dialog to
        // appear and, at a look every 20 ms, for its count to be seen changing.
        const HookGuard slow([](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
        DialogWatch watch;
        watch.stop = way.stop;
        Controls().mnAllemaal->trigger();
        watch.timer.stop();

        ASSERT_TRUE(watch.seen);
        ASSERT_TRUE(watch.stopped) << watch.counts.join(QStringLiteral(" | ")).toStdString();
        const QRegularExpression countText(QStringLiteral("^Gevonden stambomen: (\\d+)$"));
        // Below zero, so that a first text with a count of 0 also passes as an increase.
        int last = -1;
        for (const QString& text : watch.counts) {
            const QRegularExpressionMatch match = countText.match(text);
            ASSERT_TRUE(match.hasMatch()) << text.toStdString();
            EXPECT_GT(match.captured(1).toInt(), last);
            last = match.captured(1).toInt();
        }
        const QStringList partial = Entries();
        EXPECT_LT(partial.size(), full.size());
        // More trees may have been found between the last count read and the stop, so the list may
        // be longer than that count but not shorter.
        EXPECT_GE(partial.size(), last);
        // What was found is a leading part of the full result: stopping neither reorders nor skips
        // entries.
        EXPECT_EQ(partial, full.first(partial.size()));
        EXPECT_EQ(Controls().lbAantal->text(), CountCaption(partial.size()));
        EXPECT_EQ(Combo()->toolTip(), kAllTreesHint);
        Finish();
    }
}

TEST_F(TreeListTest, FastSearchShowsNoDialog) {
    StartWith(true, false, {});
    int folders = 0;
    const HookGuard count([&folders](const std::string&) { ++folders; });
    DialogWatch watch;
    Controls().mnAllemaal->trigger();
    watch.timer.stop();
    QApplication::processEvents();
    EXPECT_FALSE(watch.seen);
    // The tree folder and sub. This shows that the search did run, and that the missing dialog is
    // not due to a missing search.
    EXPECT_EQ(folders, 2);
    ExpectList(Q(AllTrees()));
}

TEST_F(TreeListTest, StartUpSearchBeginsOnceTheWindowIsShown) {
    for (int i = 0; i < 4; ++i) {
        MakeFile("stambomen/f" + std::to_string(i) + "/T" + std::to_string(i) + ".aldf");
    }
    WriteSettings("[Options]\r\ncAldfaerMap=" + MakeAldfaerFolder("Aldfaer", Tree("A.aldf")) +
                  "\r\nmnSelected=0\r\nmnAllemaal=1\r\n");
    // A slow disk: the search takes long enough for its progress dialog.
    const HookGuard slow([](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    bool windowUp = false;
    // Reads `form` when the dialog is up, not when the spy is made; at that point Start has not
    // yet created the window.
    SearchDialogSpy spy([this, &windowUp](QWidget*) { windowUp = form != nullptr && form->isVisible(); });
    Start();
    EXPECT_FALSE(spy.called) << "the search ran before the main window was shown";
    // Start alone leaves the list empty, though the settings ask for all trees; Show, below, runs
    // the search.
    EXPECT_EQ(Combo()->count(), 0);
    Show();
    EXPECT_TRUE(spy.called);
    EXPECT_TRUE(windowUp) << "the progress dialog came before the main window";
    ExpectList(Q(AllTrees()));
    EXPECT_EQ(Combo()->toolTip(), kAllTreesHint);
}

// A stop noticed only between folders would still let the rest of this one folder's 2000 entries
// go by, so this slows the single entries instead of the folders.
TEST_F(TreeListTest, StopInsideAHugeFolderEndsTheSearchAtOnce) {
    StartWith(true, false, {});
    for (int i = 0; i < 2000; ++i) {
        MakeFile("stambomen/groot/T" + std::to_string(10'000 + i) + ".aldf");
    }
    const QStringList full = Q(AllTrees());
    // A folder that lists slowly: 2000 entries take two seconds.
    std::atomic<int> entries = 0;
    // One millisecond per entry. The counter is atomic, so it can be read from the dialog's
    // callback whichever thread the hook runs on.
    const EntryHookGuard slow([&entries] {
        ++entries;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    int entriesAtStop = -1;
    SearchDialogSpy spy([&entriesAtStop, &entries](QWidget* dialog) {
        // Read just before the click, so that whatever is counted beyond it was looked at after
        // the stop was asked for. The initial -1 marks that no stop took place.
        entriesAtStop = entries;
        dialog->findChild<QPushButton*>(QStringLiteral("btnStop"))->click();
    });
    Controls().mnAllemaal->trigger();
    ASSERT_TRUE(spy.called);
    ASSERT_GE(entriesAtStop, 0);
    // The entry being looked at when "Stoppen" was pressed is the last one.
    EXPECT_LE(entries - entriesAtStop, 1);
    const QStringList partial = Entries();
    EXPECT_LT(partial.size(), full.size());
    // As with the stop between folders, the entries found so far stay in the list, in the search's
    // order.
    EXPECT_EQ(partial, full.first(partial.size()));
}

} // namespace
} // namespace morvane::test
