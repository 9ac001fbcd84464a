// The main window's commands: keys, menu items, the folder commands and where companions go.

#include "MainFormFixture.h"
#include "gui/shared/Placement.h"
#include "gui/windows/AboutForm.h"
#include "gui/windows/AdresForm.h"
#include "gui/windows/HelpForm.h"
#include "gui/windows/OverviewForm.h"
#include "gui/windows/ResetForm.h"
#include "tests/gui/support/OpenRecorder.h"
#include "tests/support/UnderWine.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace morvane::test {
namespace {

TEST(PlacementRule, CompanionGoesRightUnlessItWouldPassTheScreen) {
    struct Case {
        int mainLeft, mainWidth, companionWidth, screenWidth, left;
    };
    const Case cases[] = {
        {418, 527, 705, 1920, 947},   // fits on the right
        {1000, 527, 705, 1920, 293},  // passes the screen: left of the main window
        {688, 527, 705, 1920, 1217},  // exactly the screen's width: stays right, the gap overhangs
        {689, 527, 705, 1920, -18},   // one pixel more: left, and partly off the screen
        {2200, 527, 705, 1920, 1493}, // on a monitor right of the primary one: always left
        {100, 527, 705, 800, -607},   // narrow screen, wide companion: a negative left is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainLeft);
        EXPECT_EQ(CompanionLeft(c.mainLeft, c.mainWidth, c.companionWidth, c.screenWidth), c.left);
    }
}

TEST(PlacementRule, StoredPositionIsUsedWhileMostOfTheWindowIsOnAScreen) {
    const QRect primary(0, 0, 1920, 1040); // a task bar takes the bottom 40 pixels
    const QRect second(1920, 0, 1280, 1024);
    const QSize window(420, 430);
    struct Case {
        const char* name;
        QPoint stored;
        std::vector<QRect> screens;
        QPoint placed;
    };
    const Case cases[] = {
        {"on the primary screen", {25, 25}, {primary}, {25, 25}},
        {"on the second screen", {2500, 300}, {primary, second}, {2500, 300}},
        {"across both screens", {1700, 300}, {primary, second}, {1700, 300}},
        {"partly above the screen, most of it on", {300, -40}, {primary}, {300, -40}},
        {"half off the left edge", {-210, 100}, {primary}, {-210, 100}},
        {"a monitor that is gone", {3000, 2000}, {primary}, {1500, 610}},
        {"the second screen gone", {2500, 300}, {primary}, {1500, 300}},
        {"mostly off the left edge", {-300, 100}, {primary}, {0, 100}},
        {"mostly below the task bar", {100, 900}, {primary}, {100, 610}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OnScreenPosition(c.stored, window, c.screens, primary), c.placed);
    }
    // Larger than the screen: its top-left corner, and so its title bar, stays on it.
    EXPECT_EQ(OnScreenPosition({5000, 5000}, {2500, 1200}, {primary}, primary), QPoint(0, 0));
}

// What a key did: which companion became visible, whether a modal window came up, whether the
// main window closed, and whether the focused control still received the release.
struct KeyOutcome {
    bool help = false;
    bool adres = false;
    QString modal;
    bool closed = false;
    int releasesAtFocus = 0;
};

// Counts the releases of one key that a control receives.
class ReleaseCounter : public QObject {
public:
    explicit ReleaseCounter(int key) : key_(key) {}
    int count = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == key_) {
            ++count;
        }
        return false;
    }

private:
    int key_;
};

class MainFormCommandsTest : public MainFormTest {
protected:
    // On an Aldfaer folder with two trees, so that every control can take the focus.
    TMainForm& StartShown() {
        const std::string tree = MakeFile("bomen/Jansen.aldf");
        WriteSettings("[Options]\r\ncAldfaerMap=" +
                      MakeAldfaerFolder("ald", tree, {tree, MakeFile("bomen/Pietersen.aldf")}) + "\r\n");
        TMainForm& f = Start();
        f.move(418, 40);
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        return f;
    }

    // Null until first shown.
    THelpForm* Help() const { return form->findChild<THelpForm*>(); }
    TAdresForm* Adres() const { return form->findChild<TAdresForm*>(); }

    // Runs `action`, closing whatever modal window it brings up; gives that window's class.
    static QString CloseModalsDuring(const std::function<void()>& action) {
        QString shown;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&shown] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = QString::fromLatin1(modal->metaObject()->className());
                modal->done(QDialog::Accepted);
            }
        });
        poll.start();
        action();
        return shown;
    }

    // Presses and releases `key` on the window as the keyboard does, with the focus in `focus`.
    KeyOutcome Press(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        focus->setFocus();
        // A spin box passes its focus on to its text field.
        QWidget* focused = form->focusWidget();
        EXPECT_TRUE(focused == focus || focused == focus->focusProxy());
        ReleaseCounter counter(key);
        focused->installEventFilter(&counter);
        KeyOutcome outcome;
        outcome.modal = CloseModalsDuring([&] { QTest::keyClick(form->windowHandle(), key, modifiers); });
        focused->removeEventFilter(&counter);
        outcome.help = Help() != nullptr && Help()->isVisible();
        outcome.adres = Adres() != nullptr && Adres()->isVisible();
        outcome.closed = !form->isVisible();
        outcome.releasesAtFocus = counter.count;
        return outcome;
    }
};

TEST_F(MainFormCommandsTest, KeysWorkWithTheirModifiersWhereverTheFocusIs) {
    enum Focus { Folder, TreeList, DateEditor };
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Focus focus;
        bool help, adres, about, closed;
    };
    const Case cases[] = {
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, Folder, false, true, false, false},
        {"Ctrl+Shift+A", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, TreeList, false, true, false, false},
        {"A", Qt::Key_A, Qt::NoModifier, TreeList, false, false, false, false},
        {"Shift+A", Qt::Key_A, Qt::ShiftModifier, Folder, false, false, false, false},
        {"F1", Qt::Key_F1, Qt::NoModifier, DateEditor, true, false, false, false},
        {"Shift+F1", Qt::Key_F1, Qt::ShiftModifier, Folder, true, false, false, false},
        {"Ctrl+F1", Qt::Key_F1, Qt::ControlModifier, TreeList, true, false, false, false},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, DateEditor, false, false, false, true},
        {"Shift+Escape", Qt::Key_Escape, Qt::ShiftModifier, Folder, false, false, false, true},
        {"Ctrl+Alt+Escape", Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier, TreeList, false, false, false, true},
        {"Ctrl+I", Qt::Key_I, Qt::ControlModifier, Folder, false, false, true, false},
        {"Ctrl+Shift+I", Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, DateEditor, false, false, true, false},
        {"I", Qt::Key_I, Qt::NoModifier, TreeList, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartShown();
        const MainControls ui = Controls();
        QWidget* focus = c.focus == Folder     ? static_cast<QWidget*>(ui.edAldMap)
                         : c.focus == TreeList ? static_cast<QWidget*>(ui.cbStambomen)
                                               : static_cast<QWidget*>(ui.seYearModified);
        const KeyOutcome outcome = Press(focus, c.key, c.modifiers);
        EXPECT_EQ(outcome.help, c.help);
        EXPECT_EQ(outcome.adres, c.adres);
        EXPECT_EQ(outcome.modal, c.about ? QStringLiteral("TAboutForm") : QString());
        EXPECT_EQ(outcome.closed, c.closed);
        // The key is not taken away from the control.
        EXPECT_EQ(outcome.releasesAtFocus, 1);
        Finish();
    }
}

TEST_F(MainFormCommandsTest, ChordCountsWhenCtrlIsLetGoBeforeTheLetter) {
    TMainForm& f = StartShown();
    QTest::keyPress(f.windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(f.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(f.windowHandle(), Qt::Key_Control, Qt::NoModifier);
    QTest::keyRelease(f.windowHandle(), Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(Adres()->isVisible());
}

TEST_F(MainFormCommandsTest, EscapeThatClosedAMessageBoxLeavesTheProgramRunning) {
    TMainForm& f = StartShown();
    // The press went to the box; only the release reaches the main window.
    QTest::keyRelease(f.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(MainFormCommandsTest, MenuItemsCarryTheirCaptionsShortcutsAndAreEnabled) {
    StartShown();
    struct Item {
        const char* name;
        const char* text;
        const char* shortcut;
        bool picture;
    };
    const Item items[] = {
        {"mnOpenConfigFolder", "Open Morvane configfolder", "", true},
        {"mnOpenAlfaerFolder", "Open Aldfaer folder", "", true},
        {"mnOpenStamboomFolder", "Open stamboom-folder", "", true},
        {"MenuItem4", "Sluit programma", "Alt+F4", true},
        {"MenuItem1", "Help", "F1", true},
        {"MenuItem2", "Over Morvane", "Ctrl+I", true},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        const auto* action = form->findChild<QAction*>(QString::fromLatin1(item.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut)));
        EXPECT_EQ(!action->icon().isNull(), item.picture);
        EXPECT_TRUE(action->isEnabled());
    }
}

TEST_F(MainFormCommandsTest, HelpMenuItemAndAboutItemShowTheirWindows) {
    StartShown();
    // A start makes no window it does not show.
    EXPECT_EQ(Help(), nullptr);
    EXPECT_EQ(Adres(), nullptr);
    EXPECT_EQ(form->findChild<TResetForm*>(), nullptr);
    EXPECT_EQ(form->findChild<TOverviewForm*>(), nullptr);
    form->findChild<QAction*>(QStringLiteral("MenuItem1"))->trigger();
    ASSERT_NE(Help(), nullptr);
    EXPECT_TRUE(Help()->isVisible());
    EXPECT_EQ(CloseModalsDuring([this] { form->findChild<QAction*>(QStringLiteral("MenuItem2"))->trigger(); }),
              QStringLiteral("TAboutForm"));
    // The about window lives only while it is shown.
    EXPECT_EQ(form->findChild<TAboutForm*>(), nullptr);
}

TEST_F(MainFormCommandsTest, CompanionGoesBesideTheMainWindowTheFirstTimeToo) {
    if (RunningUnderWine()) {
        GTEST_SKIP() << "Wine gives a new window no side borders where Windows' AdjustWindowRectEx counts 4 pixels, "
                        "so it lands off the place asked for, which the help window takes for a move by the user";
    }
    TMainForm& f = StartShown();
    QTest::keyClick(f.windowHandle(), Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(Help()->isVisible());
    EXPECT_EQ(Help()->frameGeometry().topLeft(), QPoint(f.frameGeometry().x() + f.frameGeometry().width() + 2, f.y()));
}

TEST_F(MainFormCommandsTest, CompanionsGoBesideTheMainWindowAndAreMovedBack) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 1920)
        << "tests/gui/support/offscreen-1920.json not in use";
    TMainForm& f = StartShown();
    const auto rightOfMain = [&f] { return f.frameGeometry().x() + f.frameGeometry().width() + 2; };
    QTest::keyClick(f.windowHandle(), Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(Help()->isVisible());

    // Moved by the user, then asked for again: back beside the main window.
    Help()->move(5, 500);
    QTest::keyClick(f.windowHandle(), Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(Help()->frameGeometry().topLeft(), QPoint(rightOfMain(), f.y()));

    // Near the right edge: on the left, two pixels apart, the same top.
    f.move(1400, 70);
    QTest::keyClick(f.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(Adres()->isVisible());
    EXPECT_EQ(Adres()->frameGeometry().topLeft(), QPoint(1400 - Adres()->frameGeometry().width() - 2, 70));
}

TEST_F(MainFormCommandsTest, HelpOpensOnItsFirstPageThenOnThePageLastChosen) {
    TMainForm& f = StartShown();
    f.findChild<QAction*>(QStringLiteral("MenuItem1"))->trigger();
    auto* pages = Help()->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    EXPECT_EQ(pages->currentIndex(), 0);
    pages->setCurrentIndex(1);
    Help()->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    ASSERT_FALSE(Help()->isVisible());

    Help()->move(5, 500);
    QTest::keyClick(f.windowHandle(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(Help()->isVisible());
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(Help()->frameGeometry().topLeft(), QPoint(f.frameGeometry().right() + 1 + 2, f.y()));
}

TEST_F(MainFormCommandsTest, FolderCommandsHandTheirFoldersUnchangedToTheOpener) {
    const std::string aldfaer = MakeAldfaerFolder("Stamboom d\xC3\xA9 Vries", MakeFile("bomen/Jansen.aldf"));
    WriteSettings("[Options]\r\ncAldfaerMap=" + aldfaer + "\r\n");
    TMainForm& f = Start();
    ASSERT_EQ(f.session().aldfaerFolder(), aldfaer);
    EXPECT_EQ(f.session().treeFolder(), TempPath("bomen/"));
    OpenRecorder opener;
    const struct {
        const char* item;
        std::string folder;
    } commands[] = {{"mnOpenConfigFolder", ConfigDir()},
                    {"mnOpenAlfaerFolder", aldfaer},
                    {"mnOpenStamboomFolder", f.session().treeFolder()}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.item);
        f.findChild<QAction*>(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(opener.Next(), Q(c.folder));
    }
    EXPECT_EQ(opener.Rest(), QStringList());
}

} // namespace
} // namespace morvane::test
