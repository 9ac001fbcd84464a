// One copy per user: the lock, the announcement of a later start, and what happens when either fails.

#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace morvane::test {
namespace {

// A name no other test run uses, so runs side by side never meet.
QString UniqueName() {
    return QStringLiteral("morvane-test-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate());
}

std::filesystem::path TempFile(const QString& name) {
    return QDir(QDir::tempPath()).filePath(name).toStdString();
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

// A running copy in another process (tests/app/LockHolder.cpp).
void StartHolder(QProcess& holder, const QString& name) {
    holder.start(QStringLiteral(MORVANE_LOCK_HOLDER), {name});
    ASSERT_TRUE(holder.waitForReadyRead(15000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readAllStandardOutput(), "locked\n");
}

TEST(SingleInstanceTest, SecondCopyAnnouncesItselfToTheFirst) {
    const QString name = UniqueName();
    {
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
    }
    // The name is free again once the first copy has ended.
    SingleInstance later(name);
    EXPECT_TRUE(later.tryBecomeFirst());
}

// Copies are told apart by program file and user, so two users on one machine each run their own.
TEST(SingleInstanceTest, NameDependsOnProgramFileAndUser) {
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
TEST(SingleInstanceTest, ARunningCopyKeepsItsLockHoweverLongItHasRun) {
    const QString name = UniqueName();
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(StartHolder(holder, name));
    const std::filesystem::path lock = TempFile(name + QStringLiteral(".lock"));
    std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    SingleInstance second(name);
    EXPECT_FALSE(second.tryBecomeFirst());
    EXPECT_TRUE(std::filesystem::exists(lock));
    holder.kill();
    holder.waitForFinished();
    std::filesystem::remove(lock);
    std::filesystem::remove(TempFile(name));
}

// A copy that crashed or was killed leaves its lock file and socket behind; the next start takes
// both over and hears the starts after it.
TEST(SingleInstanceTest, TheLockOfACopyThatDiedIsTakenOver) {
    const QString name = UniqueName();
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(StartHolder(holder, name));
    {
        SingleInstance whileItRuns(name);
        ASSERT_FALSE(whileItRuns.tryBecomeFirst());
    }
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    ASSERT_TRUE(std::filesystem::exists(TempFile(name + QStringLiteral(".lock"))));
    ASSERT_TRUE(std::filesystem::exists(TempFile(name)));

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
TEST(SingleInstanceTest, AFirstCopyThatCannotListenRunsAndSaysWhy) {
    // Longer than a local socket's path may be; the lock file's name is not limited so.
    const QString name = UniqueName() + QString(120, QLatin1Char('x'));
    QLocalServer probe;
    ASSERT_FALSE(probe.listen(name));
    WarningLog log;
    SingleInstance first(name);
    EXPECT_TRUE(first.tryBecomeFirst());
    EXPECT_EQ(log.Count({name, probe.errorString()}), 1) << log.All().toStdString();
}

TEST(SingleInstanceTest, AnAnnouncementNobodyHearsSaysWhy) {
    const QString name = UniqueName();
    QLocalSocket probe;
    probe.connectToServer(name);
    ASSERT_FALSE(probe.waitForConnected(100));
    WarningLog log;
    SingleInstance second(name);
    EXPECT_FALSE(second.announce({}, 300));
    EXPECT_EQ(log.Count({name, probe.errorString()}), 1) << log.All().toStdString();
}

} // namespace
} // namespace morvane::test
