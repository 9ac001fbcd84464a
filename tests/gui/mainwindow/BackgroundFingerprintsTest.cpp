// News of a reading's end, as the main window gets it to collect the trees' looks without asking
// again and again.

#include "gui/mainwindow/BackgroundFingerprints.h"

#include "MainFormFixture.h"

#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace morvane::test {
namespace {

// Reads nothing until the test lets it go.
class GatedReader : public ContentReader {
public:
    std::optional<ContentReading> Read(const std::string&, const KeepReading&) override {
        while (!released) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ++returned;
        return std::nullopt;
    }
    std::atomic<bool> released = false;
    std::atomic<int> returned = 0;
};

TEST(BackgroundFingerprintsTest, TheWindowHearsOfAnEndOnItsThreadAndOnlyAfterAWaitGoing) {
    QWidget window;
    BackgroundFingerprints readings(&window);
    int heard = 0;
    bool onWindowThread = true;
    readings.setReadingEnded([&] {
        ++heard;
        onWindowThread = onWindowThread && QThread::currentThread() == window.thread();
    });

    auto first = std::make_shared<GatedReader>();
    readings.setReader(first);
    const auto a = readings.Start("a.aldfaer");
    EXPECT_FALSE(WaitFor([&] { return heard > 0; }, 100));
    first->released = true;
    ASSERT_TRUE(WaitFor([&] { return heard == 1; }));
    EXPECT_TRUE(onWindowThread);

    // A reading that ends while another is waited for is told of once that wait is over: whoever
    // waits is in the middle of something.
    auto slow = std::make_shared<GatedReader>();
    readings.setReader(slow);
    const auto waited = readings.Start("b.aldfaer");
    readings.setReader(std::make_shared<FileContentReader>());
    const auto quick = readings.Start("c.aldfaer");
    // No event loop here: its news is still to come.
    while (!quick->IsReady()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QTimer::singleShot(100, &window, [&] { slow->released = true; });
    ASSERT_TRUE(waited->Wait(ContentWait::Look));
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(WaitFor([&] { return heard == 2; }));
}

TEST(BackgroundFingerprintsTest, AReadingThatEndsAfterItsReaderIsGoneTellsNobody) {
    int heard = 0;
    auto reader = std::make_shared<GatedReader>();
    {
        QWidget window;
        BackgroundFingerprints readings(&window);
        readings.setReadingEnded([&] { ++heard; });
        readings.setReader(reader);
        const auto going = readings.Start("a.aldfaer");
    }
    reader->released = true;
    ASSERT_TRUE(WaitFor([&] { return reader->returned == 1; }));
    EXPECT_FALSE(WaitFor([&] { return heard > 0; }, 100));
}

// Held readings begin only when let go, all at once, or each when someone waits for it; one dropped
// while held never begins.
TEST(BackgroundFingerprintsTest, HeldReadingsBeginWhenLetGoOrWaitedFor) {
    QWidget window;
    BackgroundFingerprints readings(&window);
    auto reader = std::make_shared<GatedReader>();
    reader->released = true;
    readings.setReader(reader);
    readings.Hold();
    const auto waited = readings.Start("a.aldfaer");
    const auto later = readings.Start("b.aldfaer");
    readings.Start("dropped.aldfaer");
    EXPECT_FALSE(WaitFor([&] { return reader->returned > 0; }, 100));
    EXPECT_FALSE(waited->IsReady());

    ASSERT_TRUE(waited->Wait(ContentWait::Read));
    EXPECT_EQ(reader->returned, 1);
    EXPECT_FALSE(later->IsReady());

    readings.StartHeld();
    ASSERT_TRUE(WaitFor([&] { return later->IsReady(); }));
    EXPECT_FALSE(WaitFor([&] { return reader->returned > 2; }, 100));
    EXPECT_EQ(reader->returned, 2);
    // No longer held: a new reading begins at once.
    const auto next = readings.Start("c.aldfaer");
    EXPECT_TRUE(WaitFor([&] { return next->IsReady(); }));
}

// Many trees looked at together are read two at a time; the rest begin as readings end, and one
// waited for begins at once.
TEST(BackgroundFingerprintsTest, NoMoreThanTheMostAtOnceRun) {
    class CountingReader : public GatedReader {
    public:
        std::optional<ContentReading> Read(const std::string& path, const KeepReading& keep) override {
            const int now = ++inside;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            auto result = GatedReader::Read(path, keep);
            --inside;
            return result;
        }
        std::atomic<int> inside = 0;
        std::atomic<int> most = 0;
    };
    QWidget window;
    BackgroundFingerprints readings(&window, 2);
    auto reader = std::make_shared<CountingReader>();
    readings.setReader(reader);
    std::vector<std::unique_ptr<PendingContent>> pending;
    for (int i = 0; i < 6; ++i) {
        pending.push_back(readings.Start("tree" + std::to_string(i)));
    }
    ASSERT_TRUE(WaitFor([&] { return reader->inside == 2; }));
    EXPECT_FALSE(WaitFor([&] { return reader->inside > 2; }, 100));

    // The last one, waited for, does not wait its turn.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(WaitFor([&] { return reader->inside == 3; }));
        reader->released = true;
    });
    ASSERT_TRUE(pending.back()->Wait(ContentWait::Look));
    ASSERT_TRUE(WaitFor([&] { return reader->returned == 6; }));
    EXPECT_EQ(reader->most, 3);
}

} // namespace
} // namespace morvane::test
