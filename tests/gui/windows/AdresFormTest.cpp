/*
 * Drives the address window with keys and mouse clicks and checks the focus, the visibility and
 * what reaches the system. In each test the parent widget is declared first and so outlives the
 * window. An OpenRecorder has to exist before a key or click that might open a link, since it
 * catches targets only while it lives.
 */
#include "gui/windows/AdresForm.h"

#include "gui/windows/Credits.h"
#include "gui/windows/Links.h"
#include "tests/gui/support/OpenRecorder.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using morvane::test::OpenRecorder;

namespace {

QPushButton* Button(QWidget& window, const char* name) {
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST(AdresForm, TabWalksFromOkThroughTheLinksInTheirOrder) {
    QWidget main;
    TAdresForm adres(&main);
    adres.show();
    adres.activateWindow();
    // Until the window is active QApplication::focusWidget() may be null, and the key clicks below
    // need a widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&adres));
    EXPECT_EQ(QApplication::focusWidget(), Button(adres, "BitBtn1"));

    std::string walked;
    // Six Tabs for six buttons: the sixth has to come back to BitBtn1, which shows that the circle
    // is closed and holds nothing else.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked += QApplication::focusWidget()->objectName().toStdString() + ' ';
    }
    // The compiler's button stands above the IDE's, yet comes after it.
    EXPECT_EQ(walked, "btnHomePage btnAldfaer btnIde btnCompiler BitBtn2 BitBtn1 ");
}

TEST(AdresForm, OnlyOkHidesIt) {
    QWidget main;
    TAdresForm adres(&main);
    adres.show();
    adres.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&adres));
    OpenRecorder opener;
    // With a link button focused, Enter must not open its link either; Rest() below would show it.
    for (const char* focused : {"BitBtn1", "btnHomePage"}) {
        Button(adres, focused)->setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(QApplication::focusWidget(), key);
        }
    }
    EXPECT_TRUE(adres.isVisible());
    EXPECT_EQ(opener.Rest(), QStringList());
    QTest::mouseClick(Button(adres, "BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(adres.isVisible());
}

TEST(AdresForm, ButtonsOpenTheirLinks) {
    QWidget main;
    TAdresForm adres(&main);
    adres.show();
    struct Case {
        const char* button;
        QString caption;
        QString expected;
    };
    const Case cases[] = {
        {"btnHomePage", QStringLiteral("Homepage Morvane"), QString::fromUtf8(morvane::links::kHomePage)},
        {"btnAldfaer", QStringLiteral("Homepage Aldfaer"), QString::fromUtf8(morvane::links::kAldfaer)},
        {"btnIde", QStringLiteral("Homepage Qt"), QStringLiteral("https://www.qt.io/")},
        {"btnCompiler", QStringLiteral("Homepage ") + morvane::credits::CompilerName(),
         QString::fromUtf8(morvane::links::kCompiler)},
        {"BitBtn2", QStringLiteral("Contact over Morvane"), QString::fromUtf8(morvane::links::kContact)},
    };
    OpenRecorder opener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QPushButton* button = Button(adres, c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.caption);
        QTest::mouseClick(button, Qt::LeftButton);
        // Taken right after its click, so that a wrong link is reported under the button that
        // opened it; the Rest() after the loop shows that no click opened a second one.
        EXPECT_EQ(opener.Next(), c.expected);
    }
    EXPECT_EQ(opener.Rest(), QStringList());
}

} // namespace
