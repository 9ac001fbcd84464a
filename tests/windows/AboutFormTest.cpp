#include "windows/AboutForm.h"

#include "app/Version.h"
#include "tests/app/UrlRecorder.h"
#include "windows/Links.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using morvane::test::UrlRecorder;

namespace {

QTabWidget* Pages(TAboutForm& about) {
    return about.findChild<QTabWidget*>(QStringLiteral("cyPageControl1"));
}

QPushButton* Button(QWidget& window, const char* name) {
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

void Activate(QWidget& window) {
    window.activateWindow();
    // Not QTest::qWaitForWindowActive: a window counts as active there while a window it owns is.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }));
}

TEST(AboutForm, EveryActivationShowsTheFirstPageAndTheTexts) {
    QWidget main;
    main.resize(400, 300);
    main.show();
    {
        TAboutForm about(&main);
        about.show();
        Activate(about);
        QTabWidget* pages = Pages(about);
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->tabText(0), QStringLiteral("  over Morvane  "));
        EXPECT_EQ(pages->tabText(1), QStringLiteral("   gebruikte software   "));
        EXPECT_EQ(pages->currentIndex(), 0);

        // Away and back: the window starts over on its first page. Away to a window of its own, which
        // the modal window does not block: Windows lets no blocked window become active.
        pages->setCurrentIndex(1);
        QWidget elsewhere(&about, Qt::Window);
        elsewhere.show();
        Activate(elsewhere);
        ASSERT_EQ(QApplication::activeWindow(), &elsewhere);
        EXPECT_EQ(pages->currentIndex(), 1);
        Activate(about);
        EXPECT_EQ(pages->currentIndex(), 0);

        // The colons of the three lines stand in one column, the 14th character.
        for (const char* name : {"Label1", "Label2", "Label3"}) {
            SCOPED_TRACE(name);
            const auto* label = about.findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text().indexOf(QLatin1Char(':')), 13) << label->text().toStdString();
        }
        EXPECT_TRUE(about.findChild<QLabel*>(QStringLiteral("Label17"))->text().contains(QT_VERSION_STR));

        pages->setCurrentIndex(1);
        about.accept();
    }
    // A new window, as the about command makes each time, opens on the first page too.
    TAboutForm again(&main);
    again.show();
    Activate(again);
    EXPECT_EQ(Pages(again)->currentIndex(), 0);
}

TEST(AboutForm, EnterAndEscapeDoNotCloseItOnlyOkDoes) {
    QWidget main;
    main.show();
    TAboutForm about(&main);
    UrlRecorder urls;
    bool openAfterKeys = false;
    QTimer::singleShot(0, &about, [&] {
        // Once on the window, once on a button that has the focus.
        for (QWidget* target : {static_cast<QWidget*>(&about), static_cast<QWidget*>(Button(about, "BitBtn2"))}) {
            target->setFocus();
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                QTest::keyClick(target, key);
            }
        }
        openAfterKeys = about.isVisible();
        QTest::mouseClick(Button(about, "btnOK"), Qt::LeftButton);
    });
    // Ends a run that the keys did not end and the click could not.
    QTimer::singleShot(5000, &about, [&] { about.done(-1); });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
    EXPECT_TRUE(openAfterKeys);
    EXPECT_TRUE(urls.Encoded().isEmpty()) << urls.Encoded().join(QLatin1Char(' ')).toStdString();
}

TEST(AboutForm, ButtonsOpenTheirLinks) {
    QWidget main;
    TAboutForm about(&main);
    about.show();
    struct Case {
        const char* button;
        QString expected;
    };
    const Case cases[] = {
        {"BitBtn2", QString::fromUtf8(morvane::links::kHomePage)},
        {"BitBtn3", QString::fromUtf8(morvane::links::kContact)},
        {"btnIde", QStringLiteral("https://www.qt.io/")},
        {"btnCompiler", QString::fromUtf8(morvane::links::kCompiler)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        UrlRecorder urls;
        QTest::mouseClick(Button(about, c.button), Qt::LeftButton);
        EXPECT_EQ(urls.Encoded(), QStringList{c.expected});
    }
    // The contact link starts a mail with the subject "Morvane <version>".
    const QString contact = QString::fromUtf8(morvane::links::kContact);
    EXPECT_TRUE(contact.startsWith(QStringLiteral("mailto:")));
    EXPECT_TRUE(contact.endsWith(QStringLiteral("?subject=Morvane%20" MORVANE_VERSION)));
}

} // namespace
