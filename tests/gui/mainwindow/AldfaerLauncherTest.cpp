#include "gui/mainwindow/AldfaerLauncher.h"

#include "MainFormFixture.h"
#include "gui/shared/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <map>

namespace morvane::test {

namespace {

// The program built beside the tests that plays Aldfaer.
QString StandInAldfaer() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("stand_in_aldfaer"));
}

// Times lie an hour apart, so a tree given another tree's time would show: Old(0) is 1600000000
// seconds and Old(1) is 1600003600. The fraction is a whole number of 100 ns steps, the unit of
// Windows file times, and also shows a restore that keeps whole seconds only.
timespec Old(int n) {
    return {1600000000 + n * 3600, 123456700};
}

// Tests here call Start() themselves, since some change the setup or run the form twice. The trees
// and settings are ready before that.
class AldfaerStartTest : public MainFormTest {
protected:
    // An Aldfaer folder whose history holds three trees, each with an old time; the first is the
    // last used.
    void SetUp() override {
        MainFormTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            trees.push_back(MakeFile("Stambomen/" + std::string(kNames[i]), "stamboom " + std::to_string(i)));
            ASSERT_TRUE(SetMTime(trees.back(), Old(i)));
        }
        const std::string folder = MakeAldfaerFolder("Aldfaer", trees[0], trees);
        WriteSettings("[Options]\r\ncAldfaerMap=" + folder + "\r\n");
    }

    // The launcher runs the stand-in on the three trees.
    void UseStandIn(QString program = StandInAldfaer()) {
        // The maker ignores the folder it is handed. It reads the trees when it is called, and its
        // empty reason goes with a command that can be started.
        form->aldfaerLauncher().setCommandMaker([this, program](const std::string&) {
            AldfaerCommand command;
            command.program = program;
            for (const std::string& tree : trees) {
                command.arguments << Q(tree);
            }
            return AldfaerStart{command, {}};
        });
    }

    QAction* StartItem() const { return form->findChild<QAction*>(QStringLiteral("mnStartAldfaer")); }
    // Opening the "Bestand" menu brings the item up to date.
    void OpenFileMenu() const {
        // Emitting the signal runs what is connected to it without popping up a menu that would
        // have to be closed again.
        auto* menu = form->findChild<QMenu*>(QStringLiteral("MenuItem3"));
        ASSERT_NE(menu, nullptr);
        emit menu->aboutToShow();
    }
    // Null until first shown.
    QWidget* Overview() const { return form->findChild<QWidget*>(QStringLiteral("TOverviewForm")); }
    // Maps the file name in column 0 to the state in column 3. The overview must have been shown
    // before, as Overview() is null until then.
    std::map<std::string, std::string> OverviewStates() const {
        std::map<std::string, std::string> states;
        const auto* list = Overview()->findChild<QTreeWidget*>(QStringLiteral("lvTrees"));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            states[list->topLevelItem(i)->text(0).toStdString()] = list->topLevelItem(i)->text(3).toStdString();
        }
        return states;
    }

    // Waits for the stand-in to end and the window to show what it did, then checks the trees and
    // the overview.
    void ExpectBrowsedTreeRestored() {
        // Both conditions are needed: the program may have ended before the window has shown the
        // overview. If the wait fails, the assertion leaves only this helper, and the calling test
        // goes on.
        ASSERT_TRUE(WaitFor(
            [this] { return !form->aldfaerLauncher().running() && Overview() != nullptr && Overview()->isVisible(); },
            15000));
        EXPECT_TRUE(SameMTime(MTime(trees[0]), Old(0)));
        EXPECT_EQ(ReadBytes(trees[1]), "stamboom 1 bewerkt");
        // The edited tree must keep its newer time; putting back Old(1) would hide the edit.
        EXPECT_GT(MTime(trees[1]).tv_sec, Old(1).tv_sec);
        EXPECT_TRUE(SameMTime(MTime(trees[2]), Old(2)));
        const std::map<std::string, std::string> expected{
            {kNames[0], "in orde"}, {kNames[1], "gewijzigd"}, {kNames[2], "in orde"}};
        EXPECT_EQ(OverviewStates(), expected);
        EXPECT_EQ(Overview()->findChild<QLabel*>(QStringLiteral("lbReport"))->text(),
                  QStringLiteral("Na Aldfaer: 1 stamboom alleen geopend en teruggezet op de laatste wijziging: ") +
                      QString::fromLatin1(kNames[0]) + QLatin1Char('.'));
        EXPECT_FALSE(form->windowTitle().contains(QStringLiteral("Aldfaer")));
        EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    }

    static constexpr const char* kNames[] = {"Geopend.aldfaer", "Bewerkt.aldfaer", "Ongemoeid.aldfaer"};
    std::vector<std::string> trees;
};

TEST_F(AldfaerStartTest, FromTheMenuPutsBackTheTreeItOnlyOpenedAndNothingElse) {
    Start();
    Show();
    UseStandIn();
    OpenFileMenu();
    ASSERT_TRUE(StartItem()->isEnabled());
    StartItem()->trigger();
    // Its end is news from the event loop, which has not run since.
    ASSERT_TRUE(form->aldfaerLauncher().running());
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - Aldfaer is gestart")))
        << form->windowTitle().toStdString();
    EXPECT_FALSE(StartItem()->isEnabled());
    ExpectBrowsedTreeRestored();
    OpenFileMenu();
    EXPECT_TRUE(StartItem()->isEnabled());
}

TEST_F(AldfaerStartTest, ASecondStartWithTheParameterStartsAldfaerInTheRunningCopy) {
    SingleInstance instance(QStringLiteral("morvane-aldfaer-start-test"));
    // The form is made here with the instance, so that the signal emitted below reaches it as a
    // second start would.
    form = std::make_unique<TMainForm>(&instance);
    AwaitContentReading();
    Show();
    UseStandIn();
    emit instance.otherInstance({QStringLiteral("--start-aldfaer")});
    ExpectBrowsedTreeRestored();

    // Any other second start is only told off.
    emit instance.otherInstance({});
    // The helper above found no messages, so this single one comes from the start without the
    // parameter.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("U kunt Morvane maar een keer opstarten."));
}

// No Aldfaer started here: the overview from the menu, and a look the session starts itself shown in
// it when that look ends.
TEST_F(AldfaerStartTest, AnOpenOverviewShowsALookThatEndsInTheBackground) {
    Start();
    Show();
    form->findChild<QAction*>(QStringLiteral("mnOverzicht"))->trigger();
    ASSERT_NE(Overview(), nullptr);
    ASSERT_TRUE(Overview()->isVisible());
    // A tree missing from the list gives an empty string here, which fails the comparison as well.
    EXPECT_EQ(OverviewStates()[kNames[0]], "in orde");

    // Only the time moves and the contents stay, which is what opening a tree without editing it
    // looks like.
    ASSERT_TRUE(SetMTime(trees[0], {1700000000, 0}));
    QTest::mouseClick(Controls().btnReopenStamboom, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([this] { return OverviewStates()[kNames[0]] == "alleen geopend: datum verschoven"; }));
}

// Aldfaer ran while Morvane did not: the next run knows the tree from the register of the last.
TEST_F(AldfaerStartTest, ALaterRunPutsBackATreeOpenedInBetweenFromTheOverview) {
    Start();
    Show();
    form->findChild<QAction*>(QStringLiteral("mnOverzicht"))->trigger();
    // The first run has to end before the time is moved, or it could notice the change itself and
    // the register would not be put to the test.
    Finish();
    ASSERT_TRUE(SetMTime(trees[2], {1700000000, 0}));

    Start();
    Show();
    form->findChild<QAction*>(QStringLiteral("mnOverzicht"))->trigger();
    EXPECT_EQ(OverviewStates()[kNames[2]], "alleen geopend: datum verschoven");
    QTest::mouseClick(Overview()->findChild<QPushButton*>(QStringLiteral("btnHerstelAlle")), Qt::LeftButton);
    EXPECT_TRUE(SameMTime(MTime(trees[2]), Old(2)));
    EXPECT_EQ(OverviewStates()[kNames[2]], "in orde");
}

// Two kinds of failure: a reason known beforehand disables the item and becomes its tooltip, while
// a program that turns out not to start leaves the item enabled and gives a message after the
// click.
TEST_F(AldfaerStartTest, WhatKeepsItFromStartingIsSaid) {
    Start();
    Show();
    form->aldfaerLauncher().setCommandMaker([](const std::string&) {
        return AldfaerStart{std::nullopt, QStringLiteral("Wine is niet gevonden.")};
    });
    OpenFileMenu();
    EXPECT_FALSE(StartItem()->isEnabled());
    EXPECT_EQ(StartItem()->toolTip(), QStringLiteral("Wine is niet gevonden."));

    // Nothing is made at this path, so there is a command but no program to run.
    UseStandIn(Q(TempPath("nergens/Aldfaer.exe")));
    OpenFileMenu();
    ASSERT_TRUE(StartItem()->isEnabled());
    StartItem()->trigger();
    EXPECT_FALSE(form->aldfaerLauncher().running());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Aldfaer kon niet gestart worden")))
        << messages[0].text.toStdString();
    EXPECT_FALSE(form->windowTitle().contains(QStringLiteral("Aldfaer")));
    EXPECT_TRUE(SameMTime(MTime(trees[0]), Old(0)));
}

#ifndef Q_OS_WIN
// A folder inside a Wine prefix, and a loader on PATH.
TEST_F(MainFormTest, AldfaerRunsThroughWineInThePrefixThatHoldsItsFolder) {
    const std::string prefix = TempPath("prefix");
    MakeFile("prefix/dosdevices/.keep", "");
    MakeFile("prefix/system.reg", "");
    const std::string inPrefix = MakeAldfaerFolder("prefix/drive_c/Aldfaer");
    const std::string outside = MakeAldfaerFolder("elders/Aldfaer");
    const std::string empty = TempPath("leeg");
    std::filesystem::create_directories(ToFsPath(empty));

    // The path to Wine is only copied into the command, so no such file has to exist. The prefix
    // is found from the folder itself, two levels up from "prefix/drive_c/Aldfaer".
    const AldfaerStart start = AldfaerCommandFor(inPrefix, QStringLiteral("/opt/wine/bin/wine"));
    ASSERT_TRUE(start.command) << start.whyNot.toStdString();
    EXPECT_EQ(start.command->program, QStringLiteral("/opt/wine/bin/wine"));
    EXPECT_EQ(start.command->arguments, QStringList{Q(inPrefix + "/Aldfaer.exe")});
    EXPECT_EQ(start.command->workingFolder, Q(inPrefix));
    const std::vector<std::pair<QString, QString>> environment{{QStringLiteral("WINEPREFIX"), Q(prefix)}};
    EXPECT_EQ(start.command->environment, environment);

    // The folder "leeg" lies outside the prefix as well, yet the reason given is the missing
    // Aldfaer.exe, so that check comes before the one for the prefix.
    const struct {
        std::string folder;
        QString wine;
        const char* why;
    } refused[] = {
        {inPrefix, {}, "Wine is niet gevonden"},
        {outside, QStringLiteral("/opt/wine/bin/wine"), "De Aldfaer folder ligt niet in een Wine-omgeving"},
        {empty, QStringLiteral("/opt/wine/bin/wine"), "Aldfaer.exe staat niet in de Aldfaer folder."},
        {{}, QStringLiteral("/opt/wine/bin/wine"), "Er is geen Aldfaer folder gekozen."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.folder);
        const AldfaerStart no = AldfaerCommandFor(c.folder, c.wine);
        EXPECT_FALSE(no.command);
        EXPECT_TRUE(no.whyNot.startsWith(QString::fromUtf8(c.why))) << no.whyNot.toStdString();
    }
}

TEST_F(MainFormTest, WineIsLookedForAsWineBeforeWine64OnPath) {
    // The less wanted wine64 is made first, so that finding wine cannot come from the order in
    // which the files were made.
    for (const char* name : {"bin/wine64", "bin/wine"}) {
        MakeFile(name, "#!/bin/sh\n");
        std::filesystem::permissions(ToFsPath(TempPath(name)), std::filesystem::perms::owner_all);
    }
    MakeFile("only64/wine64", "#!/bin/sh\n");
    std::filesystem::permissions(ToFsPath(TempPath("only64/wine64")), std::filesystem::perms::owner_all);
    {
        // PATH is replaced as a whole, so a Wine installed on the machine cannot be the one found.
        ScopedEnv path("PATH", TempPath("bin").c_str());
        EXPECT_EQ(FindWine(), Q(TempPath("bin/wine")));
    }
    ScopedEnv path("PATH", TempPath("only64").c_str());
    EXPECT_EQ(FindWine(), Q(TempPath("only64/wine64")));
}
#endif

} // namespace

} // namespace morvane::test
