// One copy per user: the lock, the announcement of a later start, and a copy that died or that
// nobody hears. On Windows the lock lies in the temporary folder and the announcement goes over a
// local socket of Windows (a named pipe).

#include "SingleInstanceFixture.h"

#include "tests/support/FileTimes.h"
#include "tests/support/Files.h"

#include <QLocalSocket>

#include <ctime>
#include <filesystem>
#include <future>

namespace morvane::test {
namespace {

TEST_F(SingleInstanceTest, SecondCopyAnnouncesItselfToTheFirst) {
    const QString name = UniqueName();
    ASSERT_NO_FATAL_FAILURE(ExpectOneCopyHearingTheNext(name));
    // The name is free again once the first copy has ended.
    SingleInstance later(name);
    EXPECT_TRUE(later.tryBecomeFirst());
}

// Copies are told apart by program file and user, so two users on one machine each run their own.
TEST_F(SingleInstanceTest, NameDependsOnProgramFileAndUser) {
    std::optional<ScopedEnv> user(std::in_place, "USER", "anna");
    const QString anna = SingleInstanceName(QStringLiteral("/usr/bin/morvane"));
    const QString annaOther = SingleInstanceName(QStringLiteral("/opt/x/other"));
    // Copies are recognised by the program file's name, wherever it stands.
    const QString annaElsewhere = SingleInstanceName(QStringLiteral("/home/anna/bin/morvane"));
    user.emplace("USER", "bert");
    const QString bert = SingleInstanceName(QStringLiteral("/usr/bin/morvane"));
    user.reset();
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
    const std::string lock = second.lockFileName().toStdString();
    // Through the file's attributes only: Windows lets nobody else write to a lock that is held.
    ASSERT_TRUE(SetMTime(lock, {std::time(nullptr) - 3600, 0})) << lock;

    EXPECT_FALSE(second.tryBecomeFirst());
    EXPECT_TRUE(std::filesystem::exists(ToFsPath(lock)));
    holder.kill();
    holder.waitForFinished();
}

// A copy that crashed or was killed leaves its lock file behind, and on POSIX its socket too; the
// next start takes both over and hears the starts after it.
TEST_F(SingleInstanceTest, TheLockOfACopyThatDiedIsTakenOver) {
    const QString name = UniqueName();
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(StartHolder(holder, name));
    QString lock;
    QString socket;
    {
        SingleInstance whileItRuns(name);
        ASSERT_FALSE(whileItRuns.tryBecomeFirst());
        lock = whileItRuns.lockFileName();
        socket = whileItRuns.serverName();
    }
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    ASSERT_TRUE(QFile::exists(lock));
    // A socket named by a path stays behind as a file; a pipe of Windows goes with its process.
    if (QDir::isAbsolutePath(socket)) {
        ASSERT_TRUE(QFile::exists(socket));
    }

    WarningLog log;
    SingleInstance next(name);
    ASSERT_TRUE(next.tryBecomeFirst());
    QSignalSpy received(&next, &SingleInstance::otherInstance);
    SingleInstance later(name);
    EXPECT_FALSE(later.tryBecomeFirst());
    std::future<bool> announced = AnnounceFromElsewhere(later, {QStringLiteral("later")});
    EXPECT_TRUE(!received.isEmpty() || received.wait(10000));
    EXPECT_TRUE(announced.get());
    EXPECT_TRUE(log.All().isEmpty()) << log.All().toStdString();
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
