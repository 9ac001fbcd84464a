#pragma once

// The main window's time display, reset and manual date entry: a window started on one tree, with
// the Dutch names of days and months. The zone is the run's (tests/gui/mainwindow/CMakeLists.txt sets one with
// summer time east of UTC; Wine takes scripts/windows.sh's), and every time is set and read with the
// offset in force now, as the tool does.

#include "MainFormFixture.h"
#include "gui/windows/ResetForm.h"

#include <QLocale>

#include <array>
#include <string>

namespace morvane::test {

inline const QString kFileDateError =
    QStringLiteral("Bestandsdatum  kan niet aangepast worden,\rread only of een andere fout");
inline const QString kNoDate = QStringLiteral("geen datum gevonden");

// Day, month, year, hour, minute, second, millisecond.
using EditorValues = std::array<int, 7>;

inline EditorValues Editors(const MainControls& ui) {
    return {ui.seDayModified->value(),        ui.seMonthModified->value(),  ui.seYearModified->value(),
            ui.seHourModified->value(),       ui.seMinuteModified->value(), ui.seSecondModified->value(),
            ui.seMillisecondModified->value()};
}

// Sets the editors the way a user would: year and month before the day, whose maximum follows them.
inline void SetEditors(const MainControls& ui, const Wall& w) {
    ui.seYearModified->setValue(w.year);
    ui.seMonthModified->setValue(w.month);
    ui.seDayModified->setValue(w.day);
    ui.seHourModified->setValue(w.hour);
    ui.seMinuteModified->setValue(w.minute);
    ui.seSecondModified->setValue(w.second);
}

class MainFormFileTimeTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    }
    void TearDown() override {
        MainFormTest::TearDown();
        QLocale::setDefault(previousLocale_);
    }

    // Starts on a new Aldfaer installation whose last-used tree is `tree`.
    // With the reset to the even second below, which these tests show and check.
    TMainForm& StartOn(const std::string& tree) {
        WriteSettings("[Options]\r\ncAldfaerMap=" + MakeAldfaerFolder("ald", tree, {tree}) + "\r\nExactReset=0\r\n");
        return Start();
    }

    // Points the running window at another Aldfaer installation, as typing it and pressing Enter does.
    void ChangeFolder(const std::string& folder) {
        Controls().edAldMap->setText(QString::fromStdString(folder));
        PressEnterInFolderBox();
        AwaitContentReading();
    }

    // Whether the read-only recovery dialog was offered.
    bool RecoveryOffered() const {
        const auto* dialog = form->findChild<TResetForm*>();
        return dialog != nullptr && dialog->isVisible();
    }
    void ExpectOneFileDateError() {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, dialogs::Kind::Error);
        EXPECT_EQ(messages[0].text, kFileDateError);
    }

    QLocale previousLocale_;
};

} // namespace morvane::test
