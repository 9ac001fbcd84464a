/*
 * Runs the main window in a temporary folder with its message boxes and questions caught in lists.
 * SetUp redirects the environment and installs the recorders, a test then writes settings and
 * files, and Start builds the form, which reads them. That order matters, since files written
 * after Start are too late for start-up. TearDown takes it all apart, the form first. The free
 * functions set and read file times and wait on conditions.
 */
#include "MainFormFixture.h"

#include "platform/Platform.h"
#include "settings/ConfigPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <type_traits>

namespace morvane::test {

namespace {
// A missing control is recorded as a failure but does not stop the test; the pointer stays null,
// so using it afterwards would crash.
template <class W> W* Find(const QWidget& window, const char* name) {
    W* found = window.findChild<W*>(QString::fromLatin1(name));
    if (found == nullptr) {
        ADD_FAILURE() << "no control " << name;
    }
    return found;
}
} // namespace

// One word serves as member, type source and object name: MORVANE_FIND(btnSet) becomes
// btnSet(Find<T>(window, "btnSet")), where T is the class that member points to. A control renamed
// in the form must be renamed here too.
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
    // Neither variable is put back afterwards; the next SetUp overwrites both with its own folder.
    setenv("XDG_CONFIG_HOME", TempPath("config").c_str(), 1);
    // No Wine prefix of the machine's own may answer for the default folder C:\Aldfaer.
    setenv("WINEPREFIX", TempPath("no-wine").c_str(), 1);
    dialogs::SetMessageRecorder([this](dialogs::Kind kind, const QString& text) { messages.push_back({kind, text}); });
    dialogs::SetQuestionAnswerer([this](const QString& text) {
        questions.push_back(text);
        return answerToQuestions;
    });
}

void MainFormTest::TearDown() {
    // The form goes while the recorders still stand, so a message during its destruction is
    // recorded, not shown. The recorders go next because they hold a pointer to this fixture.
    form.reset();
    dialogs::SetMessageRecorder({});
    dialogs::SetQuestionAnswerer({});
    // By bytes: QTemporaryDir cannot remove a name that is no valid UTF-8, which some tests make.
    std::error_code ignored;
    std::filesystem::remove_all(temp.path().toStdString(), ignored);
}

std::string MainFormTest::SettingsFile() const {
    // Uses the program's own rule, so the name follows the test program: on POSIX, program "/b/t"
    // with folder "/c/" gives "/c/t/t.ini".
    return ConfigLocationFor(platform::ProgramFilePath(), platform::LocalAppDataFolder()).file;
}

void MainFormTest::WriteSettings(const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(SettingsFile()).parent_path());
    std::ofstream(SettingsFile(), std::ios::binary) << content;
}

// A missing file reads as an empty text, the same as an empty one.
std::string MainFormTest::ReadSettings() const {
    std::ifstream in(SettingsFile(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string MainFormTest::TempPath(const std::string& relativePath) const {
    return temp.path().toStdString() + "/" + relativePath;
}

std::string MainFormTest::MakeFile(const std::string& relativePath, const std::string& content) const {
    const std::string path = TempPath(relativePath);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string MainFormTest::MakeAldfaerFolder(const std::string& name, const std::string& recent,
                                            const std::vector<std::string>& history) const {
    MakeFile(name + "/Aldfaer.exe", "");
    MakeFile(name + "/Aldfaer.ini", "");
    std::string ini = "[Main]\r\nRecent=" + recent + "\r\n[Path]\r\n";
    // The keys count from 0: a history of two gives FileHistory0 and FileHistory1.
    for (std::size_t i = 0; i < history.size(); ++i) {
        ini += "FileHistory" + std::to_string(i) + "=" + history[i] + "\r\n";
    }
    MakeFile(name + "/Aldfaer.iniprogram", ini);
    return TempPath(name);
}

TMainForm& MainFormTest::Start() {
    // The new form is built before an old one is released, so a test that restarts the program
    // calls Finish first.
    form = std::make_unique<TMainForm>();
    AwaitContentReading();
    return *form;
}

void MainFormTest::AwaitContentReading() const {
    // On a worker thread: no event loop needed, and none is run, so the test still finds the window
    // as start-up left it.
    QElapsedTimer clock;
    clock.start();
    // Gives up after five seconds, so a reading that hangs fails the expectation below and does
    // not block the whole run.
    while (!form->rememberedContent().isFinished() && clock.elapsed() < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(form->rememberedContent().isFinished());
}

void MainFormTest::Finish() {
    form.reset();
}

void MainFormTest::Show() {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::sendPostedEvents(form.get());
}

void MainFormTest::PressEnterInFolderBox() const {
    QTest::keyClick(Controls().edAldMap, Qt::Key_Return);
}

void SetLocalMTime(const std::string& path, int year, int month, int day, int hour, int minute, int second,
                   long nanoseconds) {
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // Lets mktime work out whether summer time applies on that date.
    fields.tm_isdst = -1;
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::mktime(&fields), nanoseconds}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

struct timespec MTime(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtim;
}

// The fields keep the offsets of std::tm, so add 1900 to the year and 1 to the month; the
// nanoseconds are dropped.
std::tm LocalFields(const struct timespec& ts) {
    std::tm fields{};
    const time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &fields);
    return fields;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // A real event loop, so that it goes idle in between and the idle-time update runs.
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Asked once more, so a condition met in the last round still counts; `done` is therefore
    // called repeatedly and must allow that.
    return done();
}

} // namespace morvane::test
