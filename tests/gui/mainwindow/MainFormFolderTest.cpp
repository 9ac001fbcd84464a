/*
 * Feeds candidate folders to the window's folder check by the routes a user has: the stored
 * setting, Enter in the folder box, a drop and the folder dialog. A test starts the window on a
 * stored folder, offers a candidate, then compares the session, the controls and the recorded
 * messages with the outcome. A rejected candidate is reported and the last good folder comes back.
 * Recorded messages pile up until a test clears them, and what the window saves is read after
 * Finish.
 */
#include "MainFormFolderFixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <ostream>

// Readable paths in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace morvane::test {
namespace {

// A drive not plugged in or a share not yet mounted must not cost the user the stored folder.
TEST_F(FolderTest, StoredFolderThatFailsIsReportedOnceAndKeptForTheNextStart) {
    const std::string missing = TempPath("NoAldfaer");
    TMainForm& f = StartIn(missing);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, dialogs::Kind::Information);
    EXPECT_EQ(messages[0].text, NotAldfaer(missing));
    f.show();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.session().aldfaerFolder(), "");
    EXPECT_EQ(MainControls(f).edAldMap->text(), QString());
    // With no folder accepted, the separator is still joined to the empty name. On POSIX this
    // gives "/Aldfaer.iniprogram", and the dialog would start at "/".
    EXPECT_EQ(f.session().iniProgramFile(), kSeparator + "Aldfaer.iniprogram");
    EXPECT_EQ(f.session().folderDialogStart(), kSeparator);
    EXPECT_FALSE(MainControls(f).cbStambomen->isEnabled());
    Finish();
    // The session's folder is empty by now, yet the stored line must survive the save. The line
    // ends on both sides make the search match the complete line.
    EXPECT_NE(ReadSettings().find("\r\ncAldfaerMap=" + missing + "\r\n"), std::string::npos) << ReadSettings();
    EXPECT_EQ(messages.size(), 1u);

    // Back again: the next start finds it. Once a folder passed, the run's folder is what counts.
    std::filesystem::rename(ToFsPath(folderA), ToFsPath(missing));
    Start();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(form->session().aldfaerFolder(), missing);
    Controls().edAldMap->setText(Q(folderB));
    PressEnterInFolderBox();
    Finish();
    EXPECT_NE(ReadSettings().find("\r\ncAldfaerMap=" + folderB + "\r\n"), std::string::npos) << ReadSettings();
}

TEST_F(FolderTest, StoredFolderThatPassesLoadsItsLastUsedTree) {
    TMainForm& f = StartIn(folderA);
    EXPECT_TRUE(messages.empty());
    ExpectOnFolder(folderA, treeA);
    EXPECT_EQ(f.session().treeFolder(), TempPath("TreesA/"));
    // Start-up leaves the dialog's folder with a separator at its end; a folder accepted later
    // through Enter or the dialog is kept there as given.
    EXPECT_EQ(f.session().folderDialogStart(), folderA + kSeparator);
    EXPECT_TRUE(MainControls(f).cbStambomen->isEnabled());
    Finish();
    EXPECT_NE(ReadSettings().find("\r\ncAldfaerMap=" + folderA + "\r\n"), std::string::npos);
}

// Enter counts with or without modifiers, while the other keys leave the session on folder A even
// though the box was already set to folder B.
TEST_F(FolderTest, EnterInTheEditBoxChecksTheTypedFolderOtherKeysDoNothing) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool checks;
    } cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, true},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, true},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, false},
        {"Shift", Qt::Key_Shift, Qt::ShiftModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each key, since a passing check moves the session to folder B and
        // would spoil the next case.
        StartIn(folderA);
        MarkLabel1();
        Controls().edAldMap->setText(Q(folderB));
        QTest::keyClick(Controls().edAldMap, c.key, c.modifiers);
        EXPECT_TRUE(messages.empty());
        if (c.checks) {
            ExpectOnFolder(folderB, treeB);
            EXPECT_EQ(form->session().folderDialogStart(), folderB);
        } else {
            EXPECT_EQ(form->session().aldfaerFolder(), folderA);
            EXPECT_EQ(form->session().selectedTree(), treeA);
            EXPECT_EQ(form->session().folderDialogStart(), folderA + kSeparator);
        }
        // A check made with Enter puts Label1 back to a disabled "..."; a key that checks nothing
        // leaves the mark alone.
        ExpectLabel1(c.checks);
        Finish();
    }
}

// The Enter that answers the "geen Aldfaer folder" box is pressed in the box but released over the
// folder box; that release must not check again (and bring the box back, forever).
TEST_F(FolderTest, EnterReleasedWithoutItsPressInTheFolderBoxDoesNothing) {
    StartIn(folderA);
    const std::string missing = TempPath("NoAldfaer");
    Controls().edAldMap->setText(Q(missing));
    QTest::keyRelease(Controls().edAldMap, Qt::Key_Return);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form->session().aldfaerFolder(), folderA);

    // A click is a press followed by a release, and together they must give one check and one box.
    QTest::keyClick(Controls().edAldMap, Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, NotAldfaer(missing));
    // The box's own Enter: only its release reaches the folder box.
    QTest::keyRelease(Controls().edAldMap, Qt::Key_Return);
    EXPECT_EQ(messages.size(), 1u);
}

// QLineEdit selects its whole text when focus arrives by Tab or Backtab, so the next key typed
// would replace the folder; this box must not do so.
TEST_F(FolderTest, TabbingIntoTheFolderBoxDoesNotSelectItsText) {
    StartIn(folderA);
    QLineEdit* edit = Controls().edAldMap;
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason}) {
        SCOPED_TRACE(reason);
        // The leaving event goes first so that the arrival is a real change of focus, and both
        // carry the reason on which the selecting depends.
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(edit, &out);
        QFocusEvent in(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(edit, &in);
        EXPECT_FALSE(edit->hasSelectedText()) << edit->selectedText().toStdString();
        EXPECT_EQ(edit->text(), Q(folderA));
    }
}

// Nothing is trimmed: a space at either end makes the name another folder, which does not exist
// here, and a tree file is no folder at all.
TEST_F(FolderTest, TypedFolderIsTestedExactlyAsTyped) {
    const struct {
        std::string typed;
        bool passes;
    } cases[] = {
        {folderB + kSeparator, true}, // the separator is doubled, not trimmed
        {" " + folderB, false},
        {folderB + " ", false},
        {treeB, false},
    };
    StartIn(folderA);
    for (const auto& c : cases) {
        SCOPED_TRACE("typed: '" + c.typed + "'");
        messages.clear();
        Controls().edAldMap->setText(Q(c.typed));
        PressEnterInFolderBox();
        if (c.passes) {
            EXPECT_TRUE(messages.empty());
            // The typed form is kept, separator included, in the session and in the box, and tree
            // B is still found through the doubled separator.
            ExpectOnFolder(c.typed, treeB);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, NotAldfaer(c.typed));
            ExpectOnFolder(folderA, treeA);
        }
        // Put the window back on folder A for the next case.
        Controls().edAldMap->setText(Q(folderA));
        PressEnterInFolderBox();
    }
}

TEST_F(FolderTest, TwoFailedChecksInARowRestoreTheLastGoodFolder) {
    StartIn(folderA);
    Controls().edAldMap->setText(Q(folderB));
    PressEnterInFolderBox();
    // The last good folder is now another one than the window started on, so a restore to the
    // stored folder would show as a failure.
    ASSERT_EQ(form->session().lastGoodFolder(), folderB);
    const std::string failures[] = {TempPath("eerste"), TempPath("tweede")};
    for (const std::string& failed : failures) {
        SCOPED_TRACE(failed);
        messages.clear();
        Controls().edAldMap->setText(Q(failed));
        PressEnterInFolderBox();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, NotAldfaer(failed));
        // On the second turn this also proves that the first failing name was not remembered as
        // good.
        ExpectOnFolder(folderB, treeB);
        EXPECT_EQ(form->session().folderDialogStart(), folderB);
    }
}

// A drop as the platform delivers it: enter, then drop, sent to the window at a point inside `target`.
bool DropOnto(TMainForm& form, QWidget* target, const QStringList& paths) {
    // The events keep a pointer to this data and not a copy, so it has to outlive both sends.
    QMimeData mime;
    // At least one path is needed: constFirst below must not be called on an empty list.
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    mime.setUrls(urls);
    mime.setText(urls.constFirst().toString()); // file managers add the text form as well
    // The native window exists once the form has been shown, which is why callers show it and wait
    // for its exposure first.
    QWindow* window = form.windowHandle();
    const QPointF at = target->mapTo(&form, target->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

TEST_F(FolderTest, DroppedNamesAreCheckedFirstOnlyWithoutTouchingDialogOrLabel) {
    // An existing file, so it is rejected for not being an Aldfaer folder and not for being
    // absent.
    const std::string file = MakeFile("los/bestand.txt");
    StartIn(folderA);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    MarkLabel1();

    // Several folders: the first counts, the dialog's folder and Label1 stay.
    EXPECT_TRUE(DropOnto(*form, Controls().centralwidget, {Q(folderB), Q(folderA)}));
    EXPECT_TRUE(messages.empty());
    ExpectOnFolder(folderB, treeB);
    EXPECT_EQ(form->session().folderDialogStart(), folderA + kSeparator);
    ExpectLabel1(false);

    // A file fails and is named; the failure puts the dialog back on the last good folder.
    EXPECT_TRUE(DropOnto(*form, Controls().centralwidget, {Q(file), Q(folderA)}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, dialogs::Kind::Information);
    EXPECT_EQ(messages[0].text, NotAldfaer(file));
    ExpectOnFolder(folderB, treeB);
    EXPECT_EQ(form->session().folderDialogStart(), folderB);
    ExpectLabel1(false);
}

TEST_F(FolderTest, FilesDroppedAnywhereOnTheWindowReachTheFolderCheck) {
    StartIn(folderA);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const MainControls ui(*form);
    // Edit boxes take dropped text of their own, so the places that matter most are listed.
    QWidget* const targets[] = {ui.centralwidget, ui.Label8, ui.edAldMap, ui.stLastDatabaseName, ui.seYearModified};
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->objectName().toStdString());
        // Aims for the folder the window is not on, so each drop has a change to show. The five
        // targets go B, A, B, A, B.
        const std::string& next = form->session().aldfaerFolder() == folderA ? folderB : folderA;
        const QString editBefore = ui.edAldMap->text();
        EXPECT_TRUE(DropOnto(*form, target, {Q(next)}));
        EXPECT_EQ(form->session().aldfaerFolder(), next);
        EXPECT_EQ(ui.edAldMap->text(), Q(next)) << "was " << editBefore.toStdString();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(FolderTest, FolderDialogCancelChangesNothingAndAChoiceIsChecked) {
    StartIn(folderA);
    MarkLabel1();

    dialogs::SetNextFolderAnswer(std::nullopt);
    Controls().btnOpenDir->click();
    EXPECT_EQ(dialogs::LastFolderDialogInitialDir(), Q(folderA + kSeparator));
    ExpectOnFolder(folderA, treeA);
    EXPECT_EQ(form->session().folderDialogStart(), folderA + kSeparator);
    ExpectLabel1(false);

    dialogs::SetNextFolderAnswer(Q(folderB));
    Controls().btnOpenDir->click();
    EXPECT_EQ(dialogs::LastFolderDialogInitialDir(), Q(folderA + kSeparator));
    ExpectOnFolder(folderB, treeB);
    EXPECT_EQ(form->session().folderDialogStart(), folderB);
    ExpectLabel1(true);
    EXPECT_TRUE(messages.empty());

    const std::string missing = TempPath("NoAldfaer");
    dialogs::SetNextFolderAnswer(Q(missing));
    Controls().btnOpenDir->click();
    // The accepted choice is now the dialog's starting point, and the rejection that follows has
    // to leave it there.
    EXPECT_EQ(dialogs::LastFolderDialogInitialDir(), Q(folderB));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, NotAldfaer(missing));
    ExpectOnFolder(folderB, treeB);
    EXPECT_EQ(form->session().folderDialogStart(), folderB);
}

TEST_F(FolderTest, RejectedFolderShowsARealInformationBox) {
    StartIn(folderA);
    // Without a recorder the program shows its real message box.
    dialogs::SetMessageRecorder({});
    struct Seen {
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        int count = 0;
    } seen;
    // The box runs its own event loop inside the key press below, so the timer must be running
    // before that; otherwise nothing would close the box and the test would hang.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&seen] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.text = box->text();
            seen.title = box->windowTitle();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
            // Counts boxes, since each is closed as soon as it is seen; a second box would make it
            // 2.
            ++seen.count;
            box->close();
        }
    });
    answer.start();
    const std::string missing = TempPath("NoAldfaer");
    Controls().edAldMap->setText(Q(missing));
    PressEnterInFolderBox();
    answer.stop();
    EXPECT_EQ(seen.count, 1);
    // The message carries a carriage return between folder and text, but the box must show a line
    // feed: splitting there gives exactly two parts.
    EXPECT_EQ(seen.text.split(QLatin1Char('\n')), QStringList({Q(missing), QStringLiteral("is geen Aldfaer folder")}));
    EXPECT_EQ(seen.title, QStringLiteral("Informatie"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    ExpectOnFolder(folderA, treeA);
}

} // namespace
} // namespace morvane::test
