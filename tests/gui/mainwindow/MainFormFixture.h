#pragma once

// Shared set-up for the main window's tests: a private settings folder (through XDG_CONFIG_HOME on
// POSIX; on Windows the program's folder in %LOCALAPPDATA%, emptied before and after each test), a
// temporary Aldfaer installation, recorded message boxes, and helpers for file times.

#include "core/platform/Platform.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/shared/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/support/FileTimes.h"
#include "tests/support/Files.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WallClock.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace morvane::test {

// What the program joins folders and names with.
inline const std::string kSeparator(1, platform::PathSeparator());

// A path as the window shows it.
inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The main window's controls, found by their names as any tool outside the window finds them.
struct MainControls {
    explicit MainControls(const QWidget& window);

    QWidget* centralwidget;
    QWidget* pnlModified;
    QWidget* Panel2;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox4;
    QWidget* GroupBox2Client;
    QLabel* Label8;
    QLineEdit* edAldMap;
    QToolButton* btnOpenDir;
    QLabel* lbAantal;
    QComboBox* cbStambomen;
    QLabel* Label1;
    QLabel* TimeDisplay;
    QWidget* ShapeLine1;
    QPushButton* btnReset;
    QLabel* Label9;
    QLabel* stLastDatabaseName;
    QToolButton* btnReopenStamboom;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label10;
    QSpinBox* seDayModified;
    QSpinBox* seMonthModified;
    QSpinBox* seYearModified;
    QSpinBox* seHourModified;
    QSpinBox* seMinuteModified;
    QSpinBox* seSecondModified;
    QSpinBox* seMillisecondModified;
    QPushButton* btnSet;
    QLabel* Label11;
    QPushButton* btnClose;
    QAction* mnGrootKlein;
    QAction* mnSelected;
    QAction* mnAllemaal;
    QAction* mnExactReset;
};

struct RecordedMessage {
    dialogs::Kind kind;
    QString text;
};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The settings folder and file the program under test uses (named after the test executable).
    std::string ConfigDir() const;
    std::string SettingsFile() const;
    void WriteSettings(const std::string& content) const;
    std::string ReadSettings() const;

    // Makes an Aldfaer installation below the temporary folder and gives its path. `recent` goes to
    // Main/Recent, `history` to Path/FileHistory0.. in order.
    std::string MakeAldfaerFolder(const std::string& name, const std::string& recent = {},
                                  const std::vector<std::string>& history = {}) const;
    // Makes a file (and its folders) below the temporary folder and gives its full path.
    std::string MakeFile(const std::string& relativePath, const std::string& content = "tree") const;
    // Where `relativePath` (folders separated by '/') lies below the temporary folder, written with the
    // platform's separator as a user's paths are.
    std::string TempPath(const std::string& relativePath) const;

    // Starts the main window (runs the whole start-up) and ends it (saves the settings). Start returns
    // once the remembered tree's contents are read, as they are long before anyone could move its
    // time: a reading begun after the time moved no longer stands for the time remembered.
    TMainForm& Start();
    void Finish();
    // Shows the started window, as the program does at once, and lets it do what start-up left for
    // when it has been painted (the all-trees search).
    void Show();
    // Waits until the reading of the remembered tree's contents has ended.
    void AwaitContentReading() const;
    // The running window's controls.
    MainControls Controls() const { return MainControls(*form); }
    // Enter in the folder box, as a user checks the folder typed there.
    void PressEnterInFolderBox() const;

    std::vector<RecordedMessage> messages;
    // The yes-or-no questions asked, and the answer each gets (true is "Ja").
    std::vector<QString> questions;
    bool answerToQuestions = false;
    std::unique_ptr<TMainForm> form;
    QTemporaryDir temp;

private:
    std::optional<ScopedEnv> configHome_;
    std::optional<ScopedEnv> winePrefix_;
};

// A local wall-clock time to the second.
struct Wall {
    int year, month, day, hour, minute, second;
    bool operator==(const Wall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Wall& w);

// The tool reads and writes file times with the offset in force now, so the tests do the same: the
// wall-clock time shown is then the one set here, whatever the season the tests run in.
void SetWallMTime(const std::string& path, const Wall& w, long nanoseconds = 0);
Wall WallMTime(const std::string& path);

// Runs the event loop (going idle in between) until `done` holds or `timeoutMs` passes; gives `done()`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

} // namespace morvane::test
