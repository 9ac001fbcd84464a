#pragma once

// Shared set-up for the main window's tests: a private settings folder (through XDG_CONFIG_HOME),
// a temporary Aldfaer installation, recorded message boxes, and helpers for file times.

#include "app/Dialogs.h"
#include "app/MainForm.h"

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

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace morvane::test {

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

    // The settings file the program under test uses (named after the test executable).
    std::string SettingsFile() const;
    void WriteSettings(const std::string& content) const;
    std::string ReadSettings() const;

    // Makes an Aldfaer installation below the temporary folder and gives its path. `recent` goes to
    // Main/Recent, `history` to Path/FileHistory0.. in order.
    std::string MakeAldfaerFolder(const std::string& name, const std::string& recent = {},
                                  const std::vector<std::string>& history = {}) const;
    // Makes a file (and its folders) below the temporary folder and gives its full path.
    std::string MakeFile(const std::string& relativePath, const std::string& content = "tree") const;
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
};

// The file's last-write time, as local wall-clock fields, and its nanoseconds.
void SetLocalMTime(const std::string& path, int year, int month, int day, int hour, int minute, int second,
                   long nanoseconds = 0);
struct timespec MTime(const std::string& path);
// Local wall-clock fields of a time.
std::tm LocalFields(const struct timespec& ts);

// Runs the event loop (going idle in between) until `done` holds or `timeoutMs` passes; gives `done()`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

} // namespace morvane::test
