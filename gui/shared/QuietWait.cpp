#include "gui/shared/QuietWait.h"

#include "gui/shared/Stacking.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace morvane {

namespace {
// How often the wait looks whether the work is done.
constexpr int kLookEveryMs = 10;
} // namespace

bool AwaitQuietly(const std::function<bool()>& finished, const WaitWindowMaker& makeWindow) {
    if (finished()) {
        return true;
    }
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (finished()) {
            loop.quit();
        }
    });
    look.start(kLookEveryMs);

    // First a quiet moment: the windows keep painting, clicks and keys wait until it is over.
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet.start(kQuietWaitMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (finished()) {
        return true;
    }

    bool stopped = false;
    const std::unique_ptr<QWidget> window = makeWindow([&] {
        stopped = true;
        loop.quit();
    });
    window->setWindowModality(Qt::ApplicationModal);
    KeepInFrontOfOwnWindows(window.get());
    window->show();
    loop.exec();
    return !stopped && finished();
}

} // namespace morvane
