/*
 * Gives each main-window test a temporary folder, its own settings location and a real form, and
 * records the messages and questions the form raises instead of showing them. A test first lays
 * out its files and settings, then constructs the form through Start(), which returns only after
 * the wait for the remembered contents has ended. Control pointers are looked up by object name
 * and belong to the form, so they die with it. The free functions at the end set and read file
 * times as wall-clock fields and wait for a condition while the event loop runs.
 */
#include "MainFormFixture.h"

#include "core/platform/Platform.h"
#include "core/settings/ConfigPaths.h"
#include "tests/support/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <type_traits>

namespace morvane::test {

namespace {
// A missing control is recorded as a non-fatal failure and null is returned, because the ASSERT
// macros cannot be used in a function that returns a value. Both the object name and the widget
// class must match.
template <class W> W* Find(const QWidget& window, const char* name) {
    W* found = window.findChild<W*>(QString::fromLatin1(name));
    if (found == nullptr) {
        ADD_FAILURE() << "no control " << name;
    }
    return found;
}
} // namespace

// Takes the class and the object name from the member itself: btnReset becomes
// btnReset(Find<QPushButton>(window, "btnReset")). Renaming a member therefore still compiles but
// fails when the test runs.
#define MORVANE_FIND(name) name(Find<std::remove_pointer_t<decltype(name)>>(window, #name))

MainControls::MainControls(const QWidget& window)
    : MORVANE_FIND(centralwidget), MORVANE_FIND(pnlModified), MORVANE_FIND(Panel2), MORVANE_FIND(GroupBox1),
      MORVANE_FIND(GroupBox2), MORVANE_FIND(GroupBox3), MORVANE_FIND(GroupBox4), MORVANE_FIND(GroupBox2Client),
      MORVANE_FIND(Label8), MORVANE_FIND(edAldMap), MORVANE_FIND(btnOpenDir), MORVANE_FIND(lbAantal),
      MORVANE_FIND(cbStambomen), MORVANE_FIND(Label1), MORVANE_FIND(TimeDisplay), MORVANE_FIND(ShapeLine1),
      MORVANE_FIND(btnReset), MORVANE_FIND(Label9), MORVANE_FIND(stLastDatabaseName), MORVANE_FIND(btnReopenStamboom),
      MORVANE_FIND(Label3), MORVANE_FIND(Label4), MORVANE_FIND(Label5), MORVANE_FIND(Label6), MORVANE_FIND(Label7),
      MORVANE_FIND(Label10), MORVANE_FIND(seDayModified), MORVANE_FIND(seMonthModified), MORVANE_FIND(seYearModified),
      MORVANE_FIND(seHourModified), MORVANE_FIND(seMinuteModified), MORVANE_FIND(seSecondModified),
      MORVANE_FIND(seMillisecondModified), MORVANE_FIND(btnSet), MORVANE_FIND(Label11), MORVANE_FIND(btnClose),
      MORVANE_FIND(mnGrootKlein), MORVANE_FIND(mnSelected), MORVANE_FIND(mnAllemaal), MORVANE_FIND(mnExactReset) {}

#undef MORVANE_FIND

void MainFormTest::SetUp() {
    ASSERT_TRUE(temp.isValid());
    configHome_.emplace("XDG_CONFIG_HOME", TempPath("config").c_str());
    // No Wine prefix of the machine's own may answer for the default folder C:\Aldfaer.
    winePrefix_.emplace("WINEPREFIX", TempPath("no-wine").c_str());
    // Windows keeps the settings in one place for every test, which an earlier test may have left.
    std::error_code ignored;
    std::filesystem::remove_all(ToFsPath(ConfigDir()), ignored);
    // Both callbacks capture this fixture, so TearDown must unset them before it is destroyed.
    dialogs::SetMessageRecorder([this](dialogs::Kind kind, const QString& text) { messages.push_back({kind, text}); });
    dialogs::SetQuestionAnswerer([this](const QString& text) {
        questions.push_back(text);
        // Read when the question is asked, so a test can choose the answer right up to the click.
        return answerToQuestions;
    });
}

void MainFormTest::TearDown() {
    // The form goes first, while the callbacks and the temporary folder it may still use on
    // closing exist.
    form.reset();
    dialogs::SetMessageRecorder({});
    dialogs::SetQuestionAnswerer({});
    // By bytes: QTemporaryDir cannot remove a name that is no valid UTF-8, which some tests make.
    std::error_code ignored;
    std::filesystem::remove_all(ToFsPath(temp.path().toStdString()), ignored);
    std::filesystem::remove_all(ToFsPath(ConfigDir()), ignored);
}

std::string MainFormTest::ConfigDir() const {
    return ConfigLocationFor(platform::ProgramFilePath(), platform::LocalAppDataFolder()).dir;
}

std::string MainFormTest::SettingsFile() const {
    return ConfigLocationFor(platform::ProgramFilePath(), platform::LocalAppDataFolder()).file;
}

void MainFormTest::WriteSettings(const std::string& content) const {
    // SetUp removed this folder, so it has to be made again before the file can be written.
    std::filesystem::create_directories(ToFsPath(ConfigDir()));
    WriteBytes(SettingsFile(), content);
}

std::string MainFormTest::ReadSettings() const {
    return ReadBytes(SettingsFile());
}

// Only builds the path and creates nothing, which lets tests name trees that do not exist.
std::string MainFormTest::TempPath(const std::string& relativePath) const {
    std::string path = QDir::toNativeSeparators(temp.path()).toStdString() + "/" + relativePath;
    std::replace(path.begin(), path.end(), '/', platform::PathSeparator());
    return path;
}

std::string MainFormTest::MakeFile(const std::string& relativePath, const std::string& content) const {
    const std::string path = TempPath(relativePath);
    std::filesystem::create_directories(ToFsPath(path).parent_path());
    WriteBytes(path, content);
    return path;
}

// Both recent and history take full paths, and recent may name a missing tree. A history of {a, b}
// gives FileHistory0=a and FileHistory1=b; an empty one leaves the [Path] section without entries.
std::string MainFormTest::MakeAldfaerFolder(const std::string& name, const std::string& recent,
                                            const std::vector<std::string>& history) const {
    MakeFile(name + "/Aldfaer.exe", "");
    MakeFile(name + "/Aldfaer.ini", "");
    std::string ini = "[Main]\r\nRecent=" + recent + "\r\n[Path]\r\n";
    for (std::size_t i = 0; i < history.size(); ++i) {
        ini += "FileHistory" + std::to_string(i) + "=" + history[i] + "\r\n";
    }
    MakeFile(name + "/Aldfaer.iniprogram", ini);
    return TempPath(name);
}

TMainForm& MainFormTest::Start() {
    // The new form is built before the assignment destroys an old one, so tests that start several
    // call Finish() in between to avoid having two alive.
    form = std::make_unique<TMainForm>();
    AwaitContentReading();
    return *form;
}

void MainFormTest::AwaitContentReading() const {
    // On a worker thread: no event loop needed, and none is run, so the test still finds the window
    // as start-up left it.
    QElapsedTimer clock;
    clock.start();
    while (!form->session().RememberedContentReady() && clock.elapsed() < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Turns a timeout of the loop above into a test failure; the test itself carries on.
    EXPECT_TRUE(form->session().RememberedContentReady());
}

void MainFormTest::Finish() {
    form.reset();
}

void MainFormTest::Show() {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Delivers only the events already posted to the form itself, not those waiting for its child
    // widgets.
    QCoreApplication::sendPostedEvents(form.get());
}

void MainFormTest::PressEnterInFolderBox() const {
    QTest::keyClick(Controls().edAldMap, Qt::Key_Return);
}

std::ostream& operator<<(std::ostream& out, const Wall& w) {
    return out << w.year << '-' << w.month << '-' << w.day << ' ' << w.hour << ':' << w.minute << ':' << w.second;
}

void SetWallMTime(const std::string& path, const Wall& w, long nanoseconds) {
    struct timespec time {};
    // The fields are counted as if they were UTC, then the offset is taken off: with an offset of
    // 3600, 10:15:33 is stored as 09:15:33 UTC. WallMTime adds the same offset back, so both must
    // change together.
    time.tv_sec = WallSeconds(w.year, w.month, w.day, w.hour, w.minute, w.second) - OffsetNow();
    time.tv_nsec = nanoseconds;
    ASSERT_TRUE(SetMTime(path, time)) << path;
}

Wall WallMTime(const std::string& path) {
    using namespace std::chrono;
    const sys_seconds wall{seconds{MTime(path).tv_sec + OffsetNow()}};
    // Rounding down keeps the time of day positive before 1970: one second before the epoch gives
    // 31 December 1969 23:59:59, where truncation would give 1 January and a negative time.
    // Nanoseconds are not part of the result.
    const sys_days day = floor<days>(wall);
    const year_month_day date{day};
    const hh_mm_ss time{wall - day};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count())};
}

// Returns at once, without running any events, if the condition already holds. The condition is
// evaluated repeatedly, and once more after the loop so that a success in the last round counts;
// it should have no side effects.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // A real event loop, so that it goes idle in between and the idle-time update runs.
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace morvane::test
