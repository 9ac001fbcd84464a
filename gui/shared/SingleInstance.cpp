#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <string>
#include <vector>

namespace morvane {

namespace {
QString UserName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        user = qEnvironmentVariable("USERNAME");
    }
    return user;
}
} // namespace

QString SingleInstanceName(const QString& programFile) {
    // Only characters that are safe in a socket, mutex and pipe name; the hash keeps names apart
    // that the filtering would make equal.
    const QString raw = QFileInfo(programFile).fileName() + QLatin1Char('-') + UserName();
    QString safe;
    for (const QChar c : raw) {
        safe += c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ? c : QLatin1Char('_');
    }
    const QByteArray hash = QCryptographicHash::hash(raw.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return safe.left(40) + QLatin1Char('-') + QString::fromLatin1(hash);
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent),
      copy_(std::make_unique<platform::SingleCopy>(name.toStdString(), static_cast<platform::HandleWatcher&>(*this))) {}

SingleInstance::~SingleInstance() {
    copy_.reset();
}

QString SingleInstance::serverName() const {
    return QString::fromStdString(copy_->Address());
}

bool SingleInstance::tryBecomeFirst() {
    const platform::CopyClaim claim = copy_->TryBecomeFirst();
    // Starting matters more than being the only copy.
    if (!claim.unchecked.empty()) {
        qWarning("Morvane: runs without the single-copy check, no private folder for it: %s", claim.unchecked.c_str());
    }
    // This copy still runs, but later starts cannot reach it and end without a word.
    if (!claim.deaf.empty()) {
        qWarning("Morvane: later starts cannot reach this copy, listening on %s failed: %s",
                 qUtf8Printable(serverName()), claim.deaf.c_str());
    }
    return claim.first;
}

bool SingleInstance::announce(const QStringList& parameters, int timeoutMs) {
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(parameters.size()));
    for (const QString& p : parameters) {
        list.push_back(p.toStdString());
    }
    const std::string failure = platform::Announce(copy_->Address(), list, timeoutMs);
    if (failure.empty()) {
        return true;
    }
    // The user sees nothing either way: this copy ends without a window.
    qWarning("Morvane: the running copy could not be told of this start on %s: %s", qUtf8Printable(serverName()),
             failure.c_str());
    return false;
}

void SingleInstance::Watch(platform::WaitHandle handle) {
    notifiers_[handle] = StartWatching(handle, this, [this, handle] { Ready(handle); });
}

void SingleInstance::Unwatch(platform::WaitHandle handle) {
    const auto it = notifiers_.find(handle);
    if (it != notifiers_.end()) {
        StopWatching(it->second);
        notifiers_.erase(it);
    }
}

void SingleInstance::Ready(platform::WaitHandle handle) {
    // Everything is taken in before anyone hears of it: a handler may open a modal box, whose event
    // loop brings the next announcement here again.
    const std::vector<std::vector<std::string>> announcements = copy_->Service(handle);
    for (const std::vector<std::string>& parameters : announcements) {
        QStringList list;
        for (const std::string& p : parameters) {
            list.append(QString::fromStdString(p));
        }
        emit otherInstance(list);
    }
}

} // namespace morvane
