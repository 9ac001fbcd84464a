/*
 * Checks what start-up makes of the settings file and what Finish writes back, along with the two
 * layouts and their scaling, the fonts, the delayed reading of the tree and the notice of a second
 * start. A test writes settings where it needs them, builds the window, looks at its controls and,
 * where saving matters, reads the file after Finish. Tests that need other constructor arguments
 * build the form themselves instead of calling Start. A valid Aldfaer folder in the settings keeps
 * the folder message out of the way.
 */
#include "MainFormFixture.h"
#include "tests/gui/shared/SingleInstanceFixture.h"

#include "gui/shared/Scaling.h"
#include "gui/windows/HelpForm.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <future>

namespace morvane::test {
namespace {

// With no settings the program tries C:\Aldfaer. That default fails and is saved as an empty
// value, unlike a folder that came from the file, which is kept when it fails.
TEST_F(MainFormTest, FirstStartCreatesTheFolderAndWritesNineLines) {
    const std::filesystem::path dir = ToFsPath(ConfigDir());
    ASSERT_FALSE(std::filesystem::exists(dir));
    Start();
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("C:\\Aldfaer\ris geen Aldfaer folder"));
    Finish();
    EXPECT_EQ(ReadSettings(), "[Window]\r\nTop=25\r\nLeft=25\r\n[Options]\r\ncAldfaerMap=\r\n"
                              "mnSelected=1\r\nmnAllemaal=0\r\nGrKl=0\r\nExactReset=1\r\n");
}

// Saving edits the file in place: [Options] stays ahead of [Window], and the help window's
// [WindowH] between them passes through unchanged.
TEST_F(MainFormTest, StoredSectionsKeepTheirPlaceAndOnlyValuesChange) {
    const std::string aldfaer = MakeAldfaerFolder("Aldfaer");
    WriteSettings("[Options]\r\ncAldfaerMap=" + aldfaer +
                  "\r\nmnSelected=1\r\nmnAllemaal=0\r\nGrKl=0\r\n"
                  "[WindowH]\r\nTop=10\r\nLeft=11\r\n"
                  "[Window]\r\nTop=40\r\nLeft=50\r\n");
    TMainForm& f = Start();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(f.y(), 40);
    EXPECT_EQ(f.x(), 50);
    f.move(60, 70);
    Finish();
    // A key the file did not hold yet joins its section's end.
    EXPECT_EQ(ReadSettings(), "[Options]\r\ncAldfaerMap=" + aldfaer +
                                  "\r\nmnSelected=1\r\nmnAllemaal=0\r\nGrKl=0\r\nExactReset=1\r\n"
                                  "[WindowH]\r\nTop=10\r\nLeft=11\r\n"
                                  "[Window]\r\nTop=70\r\nLeft=60\r\n");
}

// A value counts as a number only when all of it is one: "12x" gives 25, not 12. A negative top is
// a valid number, so -40 stays.
TEST_F(MainFormTest, StoredTopIsAppliedOrFallsBackTo25) {
    const struct {
        std::string stored;
        int top;
    } cases[] = {{"abc", 25}, {"", 25}, {"12x", 25}, {"300", 300}, {"-40", -40}};
    for (const auto& c : cases) {
        SCOPED_TRACE("Top=" + c.stored);
        messages.clear();
        WriteSettings("[Window]\r\nTop=" + c.stored + "\r\nLeft=33\r\n");
        TMainForm& f = Start();
        EXPECT_EQ(f.y(), c.top);
        EXPECT_EQ(f.x(), 33);
        Finish();
        const std::string saved = ReadSettings();
        // Cutting at [Options] leaves the window's own section. The fallback itself is saved, so
        // "abc" in the file is replaced by 25.
        EXPECT_EQ(saved.substr(0, saved.find("[Options]")),
                  "[Window]\r\nTop=" + std::to_string(c.top) + "\r\nLeft=33\r\n");
    }
}

TEST_F(MainFormTest, PositionsStoredOffEveryScreenComeBackOnThePrimaryScreen) {
    // A monitor that is gone: both windows were last right of and below the 1920 x 1080 screen.
    WriteSettings("[Window]\r\nTop=2000\r\nLeft=3000\r\n[WindowH]\r\nTop=2000\r\nLeft=3000\r\n");
    TMainForm& f = Start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(f.frameGeometry())) << f.x() << "," << f.y();
    // The help window reads its stored position when it is made (on first use).
    const THelpForm help(SettingsFile(), &f);
    EXPECT_TRUE(screen.contains(help.frameGeometry())) << help.x() << "," << help.y();
}

// The program reads the last-used tree only once its window has been painted; what it shows of the
// tree (name, time) is there before.
TEST_F(MainFormTest, TheProgramReadsTheTreeOnceItsWindowHasBeenPainted) {
    const std::string tree = MakeFile("bomen/Jansen.aldf");
    WriteSettings("[Options]\r\ncAldfaerMap=" + MakeAldfaerFolder("ald", tree, {tree}) + "\r\n");
    // Built here and not through Start, which waits for the reading to end and so would hide the
    // order tested.
    form = std::make_unique<TMainForm>(nullptr, TMainForm::FirstReadings::AfterFirstPaint);
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("Jansen.aldf"))) << form->windowTitle().toStdString();
    // The event loop runs for 200 ms without the window being shown. The contents may not have
    // been read by then, which shows that the reading waits for the paint.
    EXPECT_FALSE(WaitFor([this] { return form->session().RememberedContentReady(); }, 200));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(WaitFor([this] { return form->session().RememberedContentReady(); }));
}

TEST_F(MainFormTest, StoredOptionsAreAppliedOnceAndWrittenBackAsRead) {
    WriteSettings("[Options]\r\ncAldfaerMap=" + MakeAldfaerFolder("Aldfaer") +
                  "\r\nmnSelected=0\r\nmnAllemaal=0\r\nGrKl=1\r\n");
    TMainForm& f = Start();
    const MainControls ui(f);
    // isHidden is used because the window is not shown: isVisible would be false for every box,
    // whichever view is set.
    EXPECT_FALSE(ui.GroupBox2->isHidden());
    EXPECT_TRUE(ui.GroupBox1->isHidden());
    EXPECT_TRUE(ui.GroupBox3->isHidden());
    EXPECT_TRUE(ui.GroupBox4->isHidden());
    // The menu text names the view a click would switch to, so the compact view offers "Groot".
    EXPECT_EQ(ui.mnGrootKlein->text(), QStringLiteral("Groot"));
    EXPECT_FALSE(ui.mnSelected->isChecked());
    EXPECT_FALSE(ui.mnAllemaal->isChecked());
    Finish();
    const std::string saved = ReadSettings();
    EXPECT_NE(saved.find("\r\nmnSelected=0\r\nmnAllemaal=0\r\nGrKl=1\r\n"), std::string::npos) << saved;
}

TEST_F(MainFormTest, ViewSwitchesBothWaysAtRunTime) {
    WriteSettings("[Options]\r\ncAldfaerMap=" + MakeAldfaerFolder("Aldfaer") + "\r\n");
    const MainControls ui(Start());
    // GroupBox2 stays in both views and moves up when the others go: design y 8 instead of 140, in
    // an area 150 high instead of 516.
    const auto expectView = [&ui](bool compact) {
        for (QGroupBox* other : {ui.GroupBox1, ui.GroupBox3, ui.GroupBox4}) {
            EXPECT_EQ(other->isHidden(), compact) << other->objectName().toStdString();
        }
        EXPECT_FALSE(ui.GroupBox2->isHidden());
        EXPECT_EQ(ui.GroupBox2->y(), FromDesign(compact ? 8 : 140));
        EXPECT_EQ(ui.centralwidget->height(), FromDesign(compact ? 150 : 516));
        // QRect::bottom() is top + height - 1, so a panel that ends at the edge of a 150 high area
        // gives 149.
        EXPECT_EQ(ui.Panel2->geometry().bottom(), ui.centralwidget->height() - 1);
        EXPECT_EQ(ui.mnGrootKlein->text(), compact ? QStringLiteral("Groot") : QStringLiteral("Klein"));
    };
    expectView(false);
    ui.mnGrootKlein->trigger();
    expectView(true);
    ui.mnGrootKlein->trigger();
    expectView(false);
    // An odd number of switches leaves the compact view on, so the saved GrKl=1 differs from the 0
    // of a first start.
    ui.mnGrootKlein->trigger();
    Finish();
    EXPECT_NE(ReadSettings().find("\r\nGrKl=1\r\n"), std::string::npos) << ReadSettings();
}

TEST_F(MainFormTest, DesignGeometryIsScaledAndCaptionFontsStayOnTheCaptions) {
    WriteSettings("[Options]\r\ncAldfaerMap=" + MakeAldfaerFolder("Aldfaer") + "\r\n");
    const MainControls ui(Start());
    const auto scaled = [](int x, int y, int w, int h) {
        return QRect(FromDesign(x), FromDesign(y), FromDesign(w), FromDesign(h));
    };
    const struct {
        QGroupBox* group;
        QRect design;
    } groups[] = {{ui.GroupBox1, {2, 8, 523, 120}},
                  {ui.GroupBox2, {2, 140, 523, 72}},
                  {ui.GroupBox3, {2, 224, 523, 105}},
                  {ui.GroupBox4, {2, 340, 523, 120}}};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.group->objectName().toStdString());
        const QRect& d = g.design;
        EXPECT_EQ(g.group->geometry(), scaled(d.x(), d.y(), d.width(), d.height()));
        EXPECT_TRUE(g.group->font().bold());
        EXPECT_EQ(g.group->font().pixelSize(), FromDesign(17));
    }
    EXPECT_EQ(ui.centralwidget->size(), QSize(FromDesign(527), FromDesign(516)));
    // The program's picture is compiled in, and the window carries it.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/morvane.png")));
    EXPECT_FALSE(form->windowIcon().availableSizes().isEmpty());

    const QRect close = ui.btnClose->geometry();
    EXPECT_EQ(close.size(), QSize(FromDesign(94), FromDesign(33)));
    EXPECT_EQ(close.y(), FromDesign(7));
    // Twice the left margin plus the button's width equals the panel's width when centred; an odd
    // remainder costs one pixel. A panel of 527 and a button of 94 leave 433, so x is 216 and the
    // sum 526.
    EXPECT_LE(std::abs(2 * close.x() + close.width() - ui.Panel2->width()), 1) << close.x();

    // The contents keep the window's font, not the bold caption font.
    for (QLabel* label : {ui.Label8, ui.Label9, ui.lbAantal}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_FALSE(label->font().bold());
        // The captions' font is set in pixels, for which Qt gives a point size of -1; a label that
        // inherited it would differ from a window font set in points.
        EXPECT_EQ(label->font().pointSizeF(), form->font().pointSizeF());
    }
}

// A face asked for by a name that is not installed costs a start a search through all fonts; the
// window asks for the installed stand-ins of the design faces instead.
TEST_F(MainFormTest, EveryFaceTheWindowAsksForIsInstalled) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& standIn : {QStringLiteral("Liberation Sans"), QStringLiteral("Inconsolata")}) {
        if (!installed.contains(standIn, Qt::CaseInsensitive)) {
            GTEST_SKIP() << "the stand-in " << standIn.toStdString() << " is not installed";
        }
    }
    TMainForm& f = Start();
    QList<QWidget*> widgets = f.findChildren<QWidget*>();
    widgets.prepend(&f);
    for (const QWidget* w : widgets) {
        EXPECT_TRUE(installed.contains(w->font().family(), Qt::CaseInsensitive))
            << w->objectName().toStdString() << " asks for " << w->font().family().toStdString();
    }
}

TEST_F(MainFormTest, SecondStartShowsTheOneCopyMessage) {
    const QString name = UniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomeFirst());
    WriteSettings("[Options]\r\ncAldfaerMap=" + MakeAldfaerFolder("Aldfaer") + "\r\n");
    form = std::make_unique<TMainForm>(&first);
    ASSERT_TRUE(messages.empty());
    SingleInstance second(name);
    // The announcement runs elsewhere while the event loop runs here in WaitFor. Its result is
    // fetched afterwards, so that waiting for it cannot hold up the copy that must answer.
    std::future<bool> announced = AnnounceFromElsewhere(second, {QStringLiteral("--ignored"), QStringLiteral("x")});
    EXPECT_TRUE(WaitFor([this] { return !messages.empty(); }, 5000));
    EXPECT_TRUE(announced.get());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, dialogs::Kind::Information);
    EXPECT_EQ(messages[0].text, QStringLiteral("U kunt Morvane maar een keer opstarten."));
}

// A second start made while the running copy still shows a start-up message box is reported once
// the window is up, not lost and not stacked on that box.
TEST_F(MainFormTest, SecondStartDuringAStartUpMessageIsReportedAfterIt) {
    const QString name = UniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomeFirst());
    SingleInstance second(name);
    std::future<bool> announced;
    // The recorder stands in for the box: while it is "open" the event loop runs, as in a modal box.
    dialogs::SetMessageRecorder([&](dialogs::Kind kind, const QString& text) {
        messages.push_back({kind, text});
        // Only the first message, the one about the folder, sets off the second start; the notice
        // that follows must not set off another.
        if (messages.size() == 1) {
            announced = AnnounceFromElsewhere(second, {});
            // The condition is false throughout, so the loop runs the full 1.5 seconds, giving the
            // second start time to arrive while the box counts as open.
            WaitFor([] { return false; }, 1500);
        }
    });
    WriteSettings("[Options]\r\ncAldfaerMap=" + TempPath("NoAldfaer") + "\r\n");
    form = std::make_unique<TMainForm>(&first);
    // Still one message: the second start has not been reported on top of the box.
    ASSERT_EQ(messages.size(), 1u);
    // If the recorder had not run, the future would hold no state, and calling get() on it would
    // be undefined.
    ASSERT_TRUE(announced.valid());
    EXPECT_TRUE(announced.get());
    EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral("is geen Aldfaer folder")));
    EXPECT_TRUE(WaitFor([this] { return messages.size() >= 2; }, 3000));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].kind, dialogs::Kind::Information);
    EXPECT_EQ(messages[1].text, QStringLiteral("U kunt Morvane maar een keer opstarten."));
}

// Qt's own buttons and dialogs speak Dutch whatever the system's language.
TEST(QtTranslationsTest, StandardButtonsSpeakDutch) {
    // No translator is loaded here, so the test program must have installed the Dutch texts before
    // this test runs.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Annuleren"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Zoeken in:"));
}

} // namespace
} // namespace morvane::test
