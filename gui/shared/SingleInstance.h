#pragma once

// Only one copy of Morvane runs per user. The first copy holds the platform's lock and listens; a
// later copy hands its parameters over and ends. The system wakes the running copy when a later
// start connects (no timer), and each announcement is reported as it arrives.
//
// On POSIX the socket lives in a folder only this user can enter (platform/PrivateFolder.h), so
// another local user can neither plant something that stops every start nor leave the first copy
// deaf. Windows uses a mutex of the session and a pipe that only this user can open.

#include "core/platform/SingleCopy.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace morvane {

class SingleInstance : public QObject, private platform::HandleWatcher {
    Q_OBJECT
public:
    // `name` identifies the program (the program file's name); the user is added to it. The private
    // folder is looked up (and made when missing) here; it is the same for every start.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy; it then listens for announcements. What a copy that died
    // left is taken over. A copy that cannot listen still runs, and says why in a warning; so does
    // a copy that found no trusted folder, which runs without the check.
    bool tryBecomeFirst();
    // Hands the parameters to the running copy; false, with a warning, when it could not be reached.
    bool announce(const QStringList& parameters, int timeoutMs = 3000);

    // Where a later start reaches the first copy: a socket's path on POSIX, a pipe's name on
    // Windows; empty when no private folder could be made (the copy then runs unchecked).
    QString serverName() const;

signals:
    void otherInstance(const QStringList& parameters);

private:
    void Watch(platform::WaitHandle handle) override;
    void Unwatch(platform::WaitHandle handle) override;
    void Ready(platform::WaitHandle handle);

    std::map<platform::WaitHandle, QObject*> notifiers_;
    // After the notifiers: it unwatches its handles as it ends.
    std::unique_ptr<platform::SingleCopy> copy_;
};

// The identifier for this program file and this user.
QString SingleInstanceName(const QString& programFile);

// The event loop's watcher for one handle of the platform (SingleInstanceWatchPosix.cpp and
// SingleInstanceWatchWin32.cpp); `ready` runs each time the handle is ready.
QObject* StartWatching(platform::WaitHandle handle, QObject* parent, std::function<void()> ready);
// Stops it at once, and deletes it once control is back in the event loop.
void StopWatching(QObject* watcher);

} // namespace morvane
