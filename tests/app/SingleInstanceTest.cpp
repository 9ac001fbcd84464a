// One copy per user: the lock, the announcement of a later start, what happens when either fails,
// and what another local user can and cannot do to them.

#include "app/SingleInstance.h"

#include "tests/support/ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::test {
namespace {

// A name no other test run uses, so runs side by side never meet.
QString UniqueName() {
    return QStringLiteral("morvane-test-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate());
}

// Qt's warnings while it lives.
class WarningLog {
public:
    WarningLog() { previous_ = qInstallMessageHandler(&WarningLog::Record); }
    ~WarningLog() {
        qInstallMessageHandler(previous_);
        warnings_.clear();
    }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    // How many warnings hold every one of the texts.
    qsizetype Count(const QStringList& texts) const {
        return std::count_if(warnings_.begin(), warnings_.end(), [&](const QString& warning) {
            return std::all_of(texts.begin(), texts.end(), [&](const QString& t) { return warning.contains(t); });
        });
    }
    QString All() const { return warnings_.join(QLatin1Char('\n')); }

private:
    static void Record(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg) {
            warnings_.append(message);
        }
    }
    static inline QStringList warnings_;
    QtMessageHandler previous_ = nullptr;
};

// Each test its own temporary, home and cache folder and no runtime folder, so that no developer's
// running copy nor another test is met, and what a test plants goes with it.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        tmp_ = root_.filePath(QStringLiteral("tmp"));
        home_ = root_.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkdir(tmp_));
        ASSERT_TRUE(QDir().mkdir(home_));
        tmpdir_.emplace("TMPDIR", QFile::encodeName(tmp_).constData());
        runtime_.emplace("XDG_RUNTIME_DIR", nullptr);
        homeEnv_.emplace("HOME", QFile::encodeName(home_).constData());
        cache_.emplace("XDG_CACHE_HOME", nullptr);
    }

    // The user's own folder in the cache folder.
    QString OwnFolder() const { return home_ + QStringLiteral("/.cache/morvane"); }

    QTemporaryDir root_;
    QString tmp_;
    QString home_;

private:
    std::optional<test::ScopedEnv> tmpdir_;
    std::optional<test::ScopedEnv> runtime_;
    std::optional<test::ScopedEnv> homeEnv_;
    std::optional<test::ScopedEnv> cache_;
};

// Another local user, whom only root can give files to.
constexpr uid_t kOtherUser = 12345;

void GiveToOtherUser(const QString& path) {
    ASSERT_EQ(lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0)
        << path.toStdString() << ": " << std::strerror(errno);
}

void MakeFolder(const QString& path, mode_t mode) {
    ASSERT_TRUE(QDir().mkdir(path)) << path.toStdString();
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// The names in a folder, hidden ones and sockets included, sorted, each followed by ';'.
std::string Listing(const QString& folder) {
    std::string listing;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        listing += name.toStdString() + ';';
    }
    return listing;
}

// A first copy under the name is first, a second one is not, and the first hears what the second
// hands over; neither says a word of warning.
void ExpectOneCopyHearingTheNext(const QString& name) {
    WarningLog log;
    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomeFirst());
    QSignalSpy received(&first, &SingleInstance::otherInstance);

    SingleInstance second(name);
    EXPECT_FALSE(second.tryBecomeFirst());
    const QStringList parameters{QStringLiteral("-x"), QStringLiteral("met spatie")};
    ASSERT_TRUE(second.announce(parameters));
    // The running copy looks once a second; the rest is slack for a loaded machine.
    ASSERT_TRUE(!received.isEmpty() || received.wait(10000));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toStringList(), parameters);
    EXPECT_TRUE(log.All().isEmpty()) << log.All().toStdString();
}

// Another local user who makes the files of the shared names in the shared temporary folder first
// must not stop every start (a lock nobody else can remove) nor leave the first copy deaf (a socket
// name nobody else can take). Root removes any file, so a folder that is not empty stands in for the
// socket: it cannot be removed by anyone at all.
TEST_F(SingleInstanceTest, AnotherUsersFilesAtTheSharedNamesNeitherStopNorDeafenIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give files to another user";
    }
    ASSERT_EQ(chmod(QFile::encodeName(tmp_).constData(), 01777), 0);
    struct Case {
        const char* what;
        bool lock;
        bool socket;
    };
    for (const Case& c : {Case{"something at the socket's name", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.what);
        const QString name = UniqueName();
        const QString shared = QDir(tmp_).filePath(name);
        if (c.lock) {
            QFile lock(shared + QStringLiteral(".lock"));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.close();
            ASSERT_TRUE(lock.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            ASSERT_NO_FATAL_FAILURE(GiveToOtherUser(lock.fileName()));
        }
        if (c.socket) {
            ASSERT_NO_FATAL_FAILURE(MakeFolder(shared, 0755));
            QFile inside(shared + QStringLiteral("/keep"));
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
            ASSERT_NO_FATAL_FAILURE(GiveToOtherUser(inside.fileName()));
            ASSERT_NO_FATAL_FAILURE(GiveToOtherUser(shared));
        }
        ASSERT_NO_FATAL_FAILURE(ExpectOneCopyHearingTheNext(name));
    }
}

// The runtime folder holds the lock and the socket only when it is the user's alone; otherwise the
// user's own folder in the cache folder does.
TEST_F(SingleInstanceTest, TheRuntimeFolderIsUsedOnlyWhenItIsTheUsersAlone) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a folder to another user";
    }
    struct Case {
        const char* what;
        mode_t mode;
        bool otherUser;
        bool used;
    };
    int n = 0;
    for (const Case& c :
         {Case{"private", 0700, false, true}, Case{"open to all", 0777, false, false},
          Case{"readable by the group", 0750, false, false}, Case{"another user's", 0700, true, false}}) {
        SCOPED_TRACE(c.what);
        const QString runtime = root_.filePath(QStringLiteral("run%1").arg(++n));
        ASSERT_NO_FATAL_FAILURE(MakeFolder(runtime, c.mode));
        if (c.otherUser) {
            ASSERT_NO_FATAL_FAILURE(GiveToOtherUser(runtime));
        }
        test::ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData());
        const QString name = UniqueName();
        SingleInstance first(name);
        ASSERT_TRUE(first.tryBecomeFirst());
        const std::string expected = name.toStdString() + ";" + name.toStdString() + ".lock;";
        EXPECT_EQ(Listing(runtime), c.used ? expected : "");
        EXPECT_EQ(Listing(OwnFolder()), c.used ? "" : expected);
    }
}

// Not even the cache folder can be made: the program starts all the same, and says why.
TEST_F(SingleInstanceTest, NoFolderAtAllStillLetsItStart) {
    const QString missing = root_.filePath(QStringLiteral("missing"));
    test::ScopedEnv env("HOME", QFile::encodeName(missing).constData());
    WarningLog log;
    SingleInstance first(UniqueName());
    EXPECT_TRUE(first.tryBecomeFirst());
    EXPECT_EQ(log.Count({QStringLiteral("without the single-copy check"), missing}), 1) << log.All().toStdString();
    EXPECT_EQ(Listing(tmp_), "");
}

// A running copy in another process (tests/app/LockHolder.cpp).
void StartHolder(QProcess& holder, const QString& name) {
    holder.start(QStringLiteral(MORVANE_LOCK_HOLDER), {name});
    ASSERT_TRUE(holder.waitForReadyRead(15000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readAllStandardOutput(), "locked\n");
}

// Another local user who plants something where the user's own folder in the temporary folder was
// once looked for switches the check off no more: two starts still meet, and no start leaves a folder
// behind that later ones would not use, whether it ends or is killed.
TEST_F(SingleInstanceTest, SomethingPlantedInTheTemporaryFolderDoesNotSwitchTheCheckOff) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give files to another user";
    }
    ASSERT_EQ(chmod(QFile::encodeName(tmp_).constData(), 01777), 0);
    const QString planted = tmp_ + QStringLiteral("/morvane-") + QString::number(geteuid());
    const QString theirs = root_.filePath(QStringLiteral("theirs"));
    ASSERT_NO_FATAL_FAILURE(MakeFolder(theirs, 0700));
    ASSERT_NO_FATAL_FAILURE(GiveToOtherUser(theirs));
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"another user's folder open to all",
         [&] {
             MakeFolder(planted, 0777);
             GiveToOtherUser(planted);
         }},
        {"a link to another user's folder",
         [&] {
             ASSERT_TRUE(QFile::link(theirs, planted));
             GiveToOtherUser(planted);
         }},
        {"a plain file",
         [&] {
             QFile file(planted);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             GiveToOtherUser(planted);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.plant());
        const std::string plantedOnly = QFileInfo(planted).fileName().toStdString() + ";";
        ASSERT_EQ(Listing(tmp_), plantedOnly);
        const QString name = UniqueName();

        ASSERT_NO_FATAL_FAILURE(ExpectOneCopyHearingTheNext(name));
        EXPECT_EQ(Listing(tmp_), plantedOnly);
        EXPECT_EQ(Listing(OwnFolder()), "");

        // A killed copy leaves its lock and socket where the next start looks, and nothing else.
        QProcess holder;
        ASSERT_NO_FATAL_FAILURE(StartHolder(holder, name));
        holder.kill();
        ASSERT_TRUE(holder.waitForFinished());
        EXPECT_EQ(Listing(tmp_), plantedOnly);
        EXPECT_EQ(Listing(OwnFolder()), name.toStdString() + ";" + name.toStdString() + ".lock;");
        {
            SingleInstance next(name);
            EXPECT_TRUE(next.tryBecomeFirst());
            SingleInstance later(name);
            EXPECT_FALSE(later.tryBecomeFirst());
        }
        EXPECT_EQ(Listing(OwnFolder()), "");

        ASSERT_TRUE(std::filesystem::remove(planted.toStdString()));
    }
}

TEST_F(SingleInstanceTest, SecondCopyAnnouncesItselfToTheFirst) {
    const QString name = UniqueName();
    ASSERT_NO_FATAL_FAILURE(ExpectOneCopyHearingTheNext(name));
    // The name is free again once the first copy has ended.
    SingleInstance later(name);
    EXPECT_TRUE(later.tryBecomeFirst());
}

// Copies are told apart by program file and user, so two users on one machine each run their own.
TEST_F(SingleInstanceTest, NameDependsOnProgramFileAndUser) {
    const QByteArray oldUser = qgetenv("USER");
    qputenv("USER", "anna");
    const QString anna = SingleInstanceName(QStringLiteral("/usr/bin/morvane"));
    const QString annaOther = SingleInstanceName(QStringLiteral("/opt/x/other"));
    // Copies are recognised by the program file's name, wherever it stands.
    const QString annaElsewhere = SingleInstanceName(QStringLiteral("/home/anna/bin/morvane"));
    qputenv("USER", "bert");
    const QString bert = SingleInstanceName(QStringLiteral("/usr/bin/morvane"));
    qputenv("USER", oldUser);
    EXPECT_NE(anna, bert);
    EXPECT_NE(anna, annaOther);
    EXPECT_EQ(anna, annaElsewhere);
}

// QLockFile takes a lock older than its stale time (30 s) for stale; a copy that has run that long
// still keeps later starts out.
TEST_F(SingleInstanceTest, ARunningCopyKeepsItsLockHoweverLongItHasRun) {
    const QString name = UniqueName();
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(StartHolder(holder, name));
    SingleInstance second(name);
    const std::filesystem::path lock = second.lockFileName().toStdString();
    std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    EXPECT_FALSE(second.tryBecomeFirst());
    EXPECT_TRUE(std::filesystem::exists(lock));
    holder.kill();
    holder.waitForFinished();
}

// A copy that crashed or was killed leaves its lock file and socket behind; the next start takes
// both over and hears the starts after it.
TEST_F(SingleInstanceTest, TheLockOfACopyThatDiedIsTakenOver) {
    const QString name = UniqueName();
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(StartHolder(holder, name));
    std::filesystem::path lock;
    std::filesystem::path socket;
    {
        SingleInstance whileItRuns(name);
        ASSERT_FALSE(whileItRuns.tryBecomeFirst());
        lock = whileItRuns.lockFileName().toStdString();
        socket = whileItRuns.serverName().toStdString();
    }
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    ASSERT_TRUE(std::filesystem::exists(lock));
    ASSERT_TRUE(std::filesystem::exists(socket));

    WarningLog log;
    SingleInstance next(name);
    ASSERT_TRUE(next.tryBecomeFirst());
    QSignalSpy received(&next, &SingleInstance::otherInstance);
    SingleInstance later(name);
    EXPECT_FALSE(later.tryBecomeFirst());
    EXPECT_TRUE(later.announce({QStringLiteral("later")}));
    EXPECT_TRUE(!received.isEmpty() || received.wait(10000));
    EXPECT_TRUE(log.All().isEmpty()) << log.All().toStdString();
}

// Neither failure changes what the user sees; someone who runs Morvane from a terminal learns why.
TEST_F(SingleInstanceTest, AFirstCopyThatCannotListenRunsAndSaysWhy) {
    // Longer than a local socket's path may be; the lock file's name is not limited so.
    SingleInstance first(UniqueName() + QString(120, QLatin1Char('x')));
    // The same steps as the copy's: Qt's reason for a name too long comes from the errno that the
    // step before left.
    QLocalServer probe;
    QLocalServer::removeServer(first.serverName());
    probe.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_FALSE(probe.listen(first.serverName()));
    WarningLog log;
    EXPECT_TRUE(first.tryBecomeFirst());
    EXPECT_EQ(log.Count({first.serverName(), probe.errorString()}), 1) << log.All().toStdString();
}

TEST_F(SingleInstanceTest, AnAnnouncementNobodyHearsSaysWhy) {
    SingleInstance second(UniqueName());
    QLocalSocket probe;
    probe.connectToServer(second.serverName());
    ASSERT_FALSE(probe.waitForConnected(100));
    WarningLog log;
    EXPECT_FALSE(second.announce({}, 300));
    EXPECT_EQ(log.Count({second.serverName(), probe.errorString()}), 1) << log.All().toStdString();
}

} // namespace
} // namespace morvane::test
