/*
 * Checks the help window against an ini file in a temporary folder: its texts and pages, the keys
 * that close it, and how its position gets from the file to the screen and back. The form reads
 * its position while it is constructed, so a test that needs stored values writes the file first.
 * Deactivating the window writes the position back. The file counts in screen pixels and Qt moves
 * widgets in its own units, so the tests convert by the device pixel ratio.
 */
#include "gui/windows/HelpForm.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using morvane::test::ReadBytes;
using morvane::test::TempFolder;
using morvane::test::WriteBytes;

QTabWidget* Pages(THelpForm& help) {
    return help.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
}

// sendEvent runs the handler before it returns, so the file can be read straight afterwards, and
// no real change of focus is needed.
void Deactivate(THelpForm& help) {
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&help, &deactivate);
}

// Stored positions are screen pixels.
QPoint ScreenPixels(const QWidget& window) {
    // At a ratio of 2 a window at 15, 20 gives 30, 40.
    const double ratio = window.devicePixelRatioF();
    return {qRound(window.x() * ratio), qRound(window.y() * ratio)};
}

TEST(HelpForm, PagesHaveTheirTextAndTheChosenPageSurvivesHiding) {
    TempFolder folder;
    THelpForm help(folder / "Morvane.ini");
    QTabWidget* pages = Pages(help);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Help en meer"));
    const std::pair<const char*, const char*> memos[] = {
        {"RichMemo3", "Morvane is ontwikkeld om de synchronisatie met Aldfaer (versie 7 of hoger) te faciliteren."},
        {"RichMemo1", "Bestandssynchronisatie is een proces in de informatica waarbij twee bestanden aan elkaar "
                      "gelijk worden gesteld."},
        {"RichMemo2", "Wat is er nu aan de hand met Aldfaer vanaf versie 7?"},
    };
    for (const auto& [name, opening] : memos) {
        SCOPED_TRACE(name);
        const auto* memo = help.findChild<QTextBrowser*>(QString::fromLatin1(name));
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->toPlainText().startsWith(QString::fromUtf8(opening)));
    }

    help.show();
    // Page 1 is not the starting page, so finding it again below shows that neither hiding nor
    // showing goes back to page 0.
    pages->setCurrentIndex(1);
    QTest::mouseClick(help.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    EXPECT_FALSE(help.isVisible());
    help.show();
    EXPECT_EQ(pages->currentIndex(), 1);
}

TEST(HelpForm, EscapeLeavesItOpenAndEnterPressesOk) {
    TempFolder folder;
    THelpForm help(folder / "Morvane.ini");
    help.show();
    // Escape goes first: once Enter has hidden the window there is nothing left for Escape to
    // leave open.
    QTest::keyClick(&help, Qt::Key_Escape);
    EXPECT_TRUE(help.isVisible());
    QTest::keyClick(&help, Qt::Key_Return);
    EXPECT_FALSE(help.isVisible());
}

TEST(HelpForm, ReadsItsPositionWithTenForWhatIsNoNumber) {
    struct Case {
        const char* settings;
        QPoint expected; // left, top in screen pixels
    };
    // Each value falls back by itself: Top=abc becomes 10 while Left=37 stands. The third case
    // shows that the case of the section name and the spaces around 44 do not matter, and that a
    // negative position is kept.
    const Case cases[] = {
        {"", {10, 10}},
        {"[WindowH]\r\nTop=abc\r\nLeft=37\r\n", {37, 10}},
        {"[windowh]\r\nLeft=-20\r\nTop= 44 \r\n", {-20, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        TempFolder folder;
        const std::string file = folder / "Morvane.ini";
        WriteBytes(file, c.settings);
        const THelpForm help(file);
        EXPECT_EQ(ScreenPixels(help), c.expected);
    }
}

TEST(HelpForm, DeactivationWritesTopThenLeftAndKeepsEveryOtherByte) {
    const std::string head = "; Morvane\r\n"
                             "[Options]\r\n"
                             "cAldfaerMap=C:\\Mijn Documenten\\Aldfaer data\r\n"
                             "; comment\r\n";
    // This section has a Top and Left of its own; that they are still 25 afterwards shows that the
    // write keeps to [WindowH].
    const std::string tail = "[Window]\r\n"
                             "Top=25\r\n"
                             "Left=25\r\n";
    struct Case {
        const char* what;
        std::string before;
        std::string after; // with the help window's left 30 and top 40
    };
    const Case cases[] = {
        {"section present: values replaced in place", head + "[WindowH]\r\nLeft=1\r\nTop=abc\r\n" + tail,
         head + "[WindowH]\r\nLeft=30\r\nTop=40\r\n" + tail},
        {"section missing: added at the end, Top first", head + tail,
         head + tail + "[WindowH]\r\nTop=40\r\nLeft=30\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string file = folder / "Morvane.ini";
        WriteBytes(file, c.before);
        THelpForm help(file);
        const double ratio = help.devicePixelRatioF();
        // At a ratio of 2 this moves to 15, 20. Where the rounding does not lead back to 30, 40,
        // the ASSERT below stops the test before the file is compared.
        help.move(qRound(30 / ratio), qRound(40 / ratio));
        ASSERT_EQ(ScreenPixels(help), QPoint(30, 40));
        Deactivate(help);
        EXPECT_EQ(ReadBytes(file), c.after);
    }
}

TEST(HelpForm, SnapsToAnotherWindowOnlyWhenTheUserMovesIt) {
    TempFolder folder;
    QWidget main;
    main.setGeometry(100, 100, 300, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    THelpForm help(folder / "Morvane.ini");
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    // The first pixel beyond the frame: a frame at 100 and 300 wide gives 400, where
    // QRect::right() would give 399.
    const int mainRight = main.frameGeometry().x() + main.frameGeometry().width();

    // The program's own placement stays where it was put, 5 pixels from the main window.
    help.move(mainRight + 5, 120);
    QApplication::processEvents();
    EXPECT_EQ(help.pos(), QPoint(mainRight + 5, 120));

    // The user drags it 6 pixels from the main window, its top 4 below the main window's: the window
    // system moves the window itself, without the widget being asked.
    help.windowHandle()->setFramePosition(QPoint(mainRight + 6, main.frameGeometry().y() + 4));
    QApplication::processEvents();
    // Both directions snap in one move: the 6 pixels beside the main window and the 4 below its
    // top become 0.
    EXPECT_EQ(help.pos(), QPoint(mainRight, main.frameGeometry().y()));
}

} // namespace
