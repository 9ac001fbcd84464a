// One copy per user: the lock, the announcement of a later start (woken by the system, not by a
// timer), copies that start together, and a copy that died or that nobody hears. On Windows the
// lock is a mutex of the session and the announcement goes over a named pipe.

#include "SingleInstanceFixture.h"

#include "tests/support/FileTimes.h"
#include "tests/support/Files.h"

#include "core/platform/SingleCopy.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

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

// A copy that crashed or was killed leaves its socket behind on POSIX (a pipe and a mutex of Windows
// go with the process); the next start takes it over and hears the starts after it.
TEST_F(SingleInstanceTest, TheLockOfACopyThatDiedIsTakenOver) {
    const QString name = UniqueName();
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(StartHolder(holder, name));
    QString socket;
    {
        SingleInstance whileItRuns(name);
        ASSERT_FALSE(whileItRuns.tryBecomeFirst());
        socket = whileItRuns.serverName();
    }
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    // A socket's path on POSIX; a pipe's name (\\.\pipe\...) on Windows.
    if (socket.startsWith(QLatin1Char('/'))) {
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
    WarningLog log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(second.announce({}, 300));
    // It gives up when its time is up, not much later.
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_EQ(log.Count({second.serverName(), QStringLiteral("could not be told")}), 1) << log.All().toStdString();
    // The reason follows the name.
    EXPECT_FALSE(log.All().section(second.serverName() + QStringLiteral(": "), 1).trimmed().isEmpty())
        << log.All().toStdString();
}

// Timer events anywhere in this thread while it lives.
class TimerEventCount : public QObject {
public:
    TimerEventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerEventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Timer ? 1 : 0;
        return false;
    }
};

// The system wakes the running copy when a later start connects: nothing ticks while it waits, and an
// announcement is heard through the event loop, in the wait, with no timer of the copy's own.
TEST_F(SingleInstanceTest, AnAnnouncementArrivesWithoutATimer) {
    const QString name = UniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomeFirst());
    EXPECT_TRUE(first.findChildren<QTimer*>().isEmpty());
    {
        // Idle for longer than the old look-once-a-second, the event loop running throughout.
        TimerEventCount timers;
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 1500) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(20);
        }
        EXPECT_EQ(timers.count, 0);
    }
    QSignalSpy received(&first, &SingleInstance::otherInstance);
    SingleInstance second(name);
    std::future<bool> announced = AnnounceFromElsewhere(second, {QStringLiteral("a")});
    // The receipt comes only once the running copy has read the whole announcement, which only its
    // event loop does.
    ASSERT_EQ(announced.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    QElapsedTimer clock;
    clock.start();
    while (received.isEmpty() && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(5);
    }
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toStringList(), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(announced.get());
    EXPECT_TRUE(first.findChildren<QTimer*>().isEmpty());
}

// Copies started at the same instant, on a free name or on the socket a killed copy left: exactly
// one of each pair holds the lock, and the other ends at once.
TEST_F(SingleInstanceTest, OfTwoCopiesStartedTogetherExactlyOneIsFirst) {
    const QString name = UniqueName();
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lock_holder"));
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QProcess holders[2];
        for (QProcess& h : holders) {
            h.start(program, {name});
        }
        int first = 0;
        int ended = 0;
        for (QProcess& h : holders) {
            ASSERT_TRUE(h.waitForStarted(15000)) << h.errorString().toStdString();
            // The first says so and runs on; the other ends without a word.
            if (h.waitForReadyRead(15000)) {
                EXPECT_EQ(h.readAllStandardOutput().replace("\r\n", "\n"), "locked\n");
                ++first;
            } else {
                // Already over, it is no longer waited for.
                ASSERT_TRUE(h.state() == QProcess::NotRunning || h.waitForFinished(15000));
                EXPECT_EQ(h.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(h.exitCode(), 1) << h.readAllStandardError().toStdString();
                ++ended;
            }
        }
        EXPECT_EQ(first, 1);
        EXPECT_EQ(ended, 1);
        // Killed, the winner leaves its socket for the next round to take over.
        for (QProcess& h : holders) {
            h.kill();
            h.waitForFinished();
        }
    }
}

// What goes over the wire: whole, cut short at any byte, and what no later start sends.
TEST(SingleCopyWire, DecodesWholeAnnouncementsOnly) {
    const std::vector<std::string> parameters{"--start-aldfaer", "", "met spatie \xc3\xa9"};
    const std::string whole = platform::EncodeAnnouncement(parameters);
    std::vector<std::string> decoded;
    ASSERT_EQ(platform::DecodeAnnouncement(whole, decoded), platform::Decoded::Complete);
    EXPECT_EQ(decoded, parameters);
    for (std::size_t n = 0; n < whole.size(); ++n) {
        EXPECT_EQ(platform::DecodeAnnouncement(whole.substr(0, n), decoded), platform::Decoded::Incomplete) << n;
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case invalid[] = {
        {"bytes after it", whole + "x"},
        {"a count no message can hold", std::string("\xff\xff\xff\x7f", 4)},
        {"a length beyond the limit", std::string("\x01\0\0\0\xff\xff\xff\x7f", 8)},
        {"more than the limit", std::string(platform::kMaxAnnouncementBytes + 1, '\0')},
    };
    for (const Case& c : invalid) {
        EXPECT_EQ(platform::DecodeAnnouncement(c.bytes, decoded), platform::Decoded::Invalid) << c.what;
    }
    EXPECT_EQ(platform::DecodeAnnouncement(platform::EncodeAnnouncement({}), decoded), platform::Decoded::Complete);
    EXPECT_TRUE(decoded.empty());
}

} // namespace
} // namespace morvane::test
