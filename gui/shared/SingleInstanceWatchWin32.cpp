// An event watched by the event loop: it is set when an overlapped operation on the pipe ends.

#include "SingleInstance.h"

#include <QWinEventNotifier>

namespace morvane {

QObject* StartWatching(platform::WaitHandle handle, QObject* parent, std::function<void()> ready) {
    auto* notifier = new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(handle), parent);
    QObject::connect(notifier, &QWinEventNotifier::activated, parent, [ready = std::move(ready)] { ready(); });
    return notifier;
}

void StopWatching(QObject* watcher) {
    // Waits for a wait already under way, so the event can be closed right after.
    static_cast<QWinEventNotifier*>(watcher)->setEnabled(false);
    watcher->deleteLater();
}

} // namespace morvane
