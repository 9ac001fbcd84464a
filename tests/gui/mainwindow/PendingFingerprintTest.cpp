// The content reading on its own thread: what becomes of a reading its owner gives up, and of one that
// hangs, as a read on a dead share can.

#include "gui/mainwindow/PendingFingerprint.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace morvane::test {
namespace {

// Waits for `done` with a bound that only tells a fault from a slow machine.
bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Reads nothing until told to stop.
class ReaderThatStopsWhenTold : public ContentReader {
public:
    std::optional<ContentReading> Read(const std::string&, const KeepReading& keepReading) override {
        ++started;
        while (keepReading()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ++stopped;
        return std::nullopt;
    }
    std::atomic<int> started = 0;
    std::atomic<int> stopped = 0; // told to stop, and returned
};

// Deaf to the stop, as a read blocked in the file system is, until the test releases it.
class ReaderThatHangs : public ContentReader {
public:
    std::optional<ContentReading> Read(const std::string&, const KeepReading&) override {
        ++started;
        while (!released) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ++returned;
        return std::nullopt;
    }
    std::atomic<int> started = 0;
    std::atomic<int> returned = 0;
    std::atomic<bool> released = false;
};

// The readings go on after their owners, the reader and the path given are all gone: what they touch
// is the reader's own, kept alive by them.
TEST(PendingFingerprintTest, AReadingGivenUpIsToldToStopAndFreesWhatItHeld) {
    std::weak_ptr<ReaderThatStopsWhenTold> held;
    const auto stopped = [&held](int n) {
        return Eventually([&] {
            const auto reader = held.lock();
            return reader && reader->stopped == n;
        });
    };
    {
        auto reader = std::make_shared<ReaderThatStopsWhenTold>();
        held = reader;
        auto path = std::make_unique<std::string>("Jansen.aldfaer");
        PendingFingerprint replaced(reader, *path);
        auto kept = std::make_unique<PendingFingerprint>(reader, *path);
        ASSERT_TRUE(Eventually([&] { return reader->started == 2; }));
        reader.reset();
        path.reset();
        EXPECT_FALSE(replaced.isFinished());
        EXPECT_FALSE(kept->isFinished());

        replaced = std::move(*kept); // the reading replaced is given up; the one moved in goes on
        kept.reset();
        ASSERT_TRUE(stopped(1));
        EXPECT_FALSE(replaced.isFinished());
        EXPECT_EQ(replaced.file(), "Jansen.aldfaer");
    }
    // Each reading's thread let go of the reader once it ended.
    EXPECT_TRUE(Eventually([&] { return held.expired(); }));
}

// A tree read while readings hung on a dead share (more of them than the machine has cores) never
// return: it is read all the same.
TEST(PendingFingerprintTest, ReadingsThatHangDoNotHoldUpTheNext) {
    TempFolder folder;
    const std::string tree = folder.MakeFile("Jansen.aldfaer", "tree");
    auto reader = std::make_shared<ReaderThatHangs>();
    const int hanging = std::max(QThread::idealThreadCount(), 1) + 1;
    {
        std::vector<PendingFingerprint> given;
        for (int i = 0; i < hanging; ++i) {
            given.emplace_back(reader, "dood/Jansen.aldfaer");
        }
        ASSERT_TRUE(Eventually([&] { return reader->started >= 1; }));
    }

    const PendingFingerprint next(std::make_shared<FileContentReader>(), tree);
    const bool read = Eventually([&] { return next.isFinished(); });
    reader->released = true;
    ASSERT_TRUE(read);
    ASSERT_TRUE(next.result().has_value());
    EXPECT_EQ(next.result()->fingerprint, FingerprintFile(tree)->fingerprint);
    // All end once their reads return; none is left behind for the next test.
    EXPECT_TRUE(Eventually([&] { return reader->returned == hanging; }));
}

// A reading that hangs for good does not keep the program alive once it has ended
// (tests/gui/mainwindow/HungReading.cpp, built beside the test program).
TEST(PendingFingerprintTest, AReadingThatHangsDoesNotKeepTheProcessAlive) {
    QProcess process;
    process.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("hung_reading")));
    // It ends at once; the bound only tells a hang from a slow machine.
    const bool ended = process.waitForFinished(60000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still running after its main returned";
    // Standard output is a text stream on Windows.
    EXPECT_EQ(process.readAllStandardOutput().replace("\r\n", "\n"), "hung\n");
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

} // namespace
} // namespace morvane::test
