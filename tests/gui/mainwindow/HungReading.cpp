// Stands in for the program ending while a content reading hangs, as one on a dead share whose read
// never returns: once the reading hangs, the reading is given up and main returns. Says "hung" on
// standard output when it gets there; the process must then end all the same.

#include "gui/mainwindow/PendingFingerprint.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

namespace {

// Deaf to the stop, as a read blocked in the file system is.
class HangingReader : public morvane::ContentReader {
public:
    std::optional<morvane::ContentReading> Read(const std::string&, const morvane::KeepReading&) override {
        hanging = true;
        std::promise<void> never;
        never.get_future().wait();
        return std::nullopt;
    }
    std::atomic<bool> hanging = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    {
        auto reader = std::make_shared<HangingReader>();
        const morvane::PendingFingerprint reading(reader, "Jansen.aldfaer");
        while (!reader->hanging) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::fputs("hung\n", stdout);
    std::fflush(stdout);
    return 0;
}
