// A descriptor watched by the event loop: the listening socket and each connection being read.

#include "SingleInstance.h"

#include <QSocketNotifier>

namespace morvane {

QObject* StartWatching(platform::WaitHandle handle, QObject* parent, std::function<void()> ready) {
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(handle), QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [ready = std::move(ready)] { ready(); });
    return notifier;
}

void StopWatching(QObject* watcher) {
    static_cast<QSocketNotifier*>(watcher)->setEnabled(false);
    watcher->deleteLater();
}

} // namespace morvane
