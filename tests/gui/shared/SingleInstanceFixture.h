#pragma once

// What the single-copy tests share: names no other run uses, Qt's warnings, a running copy in a
// process of its own, and a test's own temporary, home and cache folder.

#include "gui/shared/SingleInstance.h"

#include "tests/support/Files.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>
#include <string>

namespace morvane::test {

// A name no other test run uses, so runs side by side never meet.
inline QString UniqueName() {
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
// running copy nor another test is met, and what a test plants goes with it. Windows takes its
// temporary folder from TMP and TEMP, POSIX from TMPDIR.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp_ = QString::fromStdString(folder_.MakeFolder("tmp"));
        home_ = QString::fromStdString(folder_.MakeFolder("home"));
        const QByteArray tmp = QFile::encodeName(QDir::toNativeSeparators(tmp_));
        tmpdir_.emplace("TMPDIR", tmp.constData());
        tmpWindows_.emplace("TMP", tmp.constData());
        tempWindows_.emplace("TEMP", tmp.constData());
        runtime_.emplace("XDG_RUNTIME_DIR", nullptr);
        homeEnv_.emplace("HOME", QFile::encodeName(home_).constData());
        cache_.emplace("XDG_CACHE_HOME", nullptr);
    }

    // The user's own folder in the cache folder.
    QString OwnFolder() const { return home_ + QStringLiteral("/.cache/morvane"); }

    // A path in the test's own folder.
    QString InRoot(const std::string& name) const { return QString::fromStdString(folder_ / name); }

    QString tmp_;
    QString home_;

private:
    TempFolder folder_;
    std::optional<test::ScopedEnv> tmpdir_;
    std::optional<test::ScopedEnv> tmpWindows_;
    std::optional<test::ScopedEnv> tempWindows_;
    std::optional<test::ScopedEnv> runtime_;
    std::optional<test::ScopedEnv> homeEnv_;
    std::optional<test::ScopedEnv> cache_;
};

// The names in a folder, hidden ones and sockets included, sorted, each followed by ';'.
inline std::string Listing(const QString& folder) {
    return Listing(folder.toStdString());
}

// A later copy hands its parameters over from another thread, as it does from its own process: it
// waits for the running copy's receipt, which comes once this thread has let the running copy read (an
// event loop, such as QSignalSpy::wait).
inline std::future<bool> AnnounceFromElsewhere(SingleInstance& later, const QStringList& parameters) {
    return std::async(std::launch::async, [&later, parameters] { return later.announce(parameters); });
}

// A first copy under the name is first, a second one is not, and the first hears what the second
// hands over; neither says a word of warning.
inline void ExpectOneCopyHearingTheNext(const QString& name) {
    WarningLog log;
    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomeFirst());
    QSignalSpy received(&first, &SingleInstance::otherInstance);

    SingleInstance second(name);
    EXPECT_FALSE(second.tryBecomeFirst());
    const QStringList parameters{QStringLiteral("-x"), QStringLiteral("met spatie")};
    std::future<bool> announced = AnnounceFromElsewhere(second, parameters);
    // The running copy is woken at once; the time is slack for a loaded machine.
    const bool heard = !received.isEmpty() || received.wait(10000);
    ASSERT_TRUE(announced.get());
    ASSERT_TRUE(heard);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toStringList(), parameters);
    EXPECT_TRUE(log.All().isEmpty()) << log.All().toStdString();
}

// After clients that sent no announcement: the running copy has read them all and heard nothing, and a
// real later start is still heard.
inline void ExpectOnlyTheRealStartHeard(const QString& name, QSignalSpy& received) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(received.isEmpty());
    SingleInstance second(name);
    EXPECT_FALSE(second.tryBecomeFirst());
    std::future<bool> announced = AnnounceFromElsewhere(second, {QStringLiteral("heard")});
    EXPECT_TRUE(!received.isEmpty() || received.wait(10000));
    EXPECT_TRUE(announced.get());
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toStringList(), QStringList{QStringLiteral("heard")});
}

// A running copy in another process (tests/gui/shared/LockHolder.cpp, built beside the test program).
inline void StartHolder(QProcess& holder, const QString& name) {
    holder.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lock_holder")), {name});
    ASSERT_TRUE(holder.waitForReadyRead(15000))
        << holder.errorString().toStdString() << ": " << holder.readAllStandardError().toStdString();
    // The holder's standard output is a text stream on Windows.
    ASSERT_EQ(holder.readAllStandardOutput().replace("\r\n", "\n"), "locked\n");
}

} // namespace morvane::test
