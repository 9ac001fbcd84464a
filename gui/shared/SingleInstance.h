#pragma once

// Only one copy of Morvane runs per user. The first copy holds a lock file and listens on a local
// socket; a later copy hands its parameters over and ends. The running copy looks at what arrived
// once a second and reports each announcement.
//
// On POSIX both live in a folder only this user can enter (platform/PrivateFolder.h), so another
// local user can neither plant a lock that stops every start nor a socket that leaves the first copy
// deaf. The socket is then named by its full path. Windows keeps the lock in the per-user temporary
// folder and the socket as a pipe name of the session.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace morvane {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` identifies the program (the program file's name); the user is added to it. The private
    // folder is looked up (and made when missing) here; it is the same for every start.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy; it then listens for announcements. A lock left by a copy that
    // died is taken over. A copy that cannot listen still runs, and says why in a warning; so does a
    // copy that found no trusted folder, which runs without the check.
    bool tryBecomeFirst();
    // Hands the parameters to the running copy; false, with a warning, when it could not be reached.
    bool announce(const QStringList& parameters, int timeoutMs = 3000);

    // Both empty when no private folder could be made; the copy then runs unchecked.
    QString lockFileName() const { return lockFileName_; }
    // What the socket is listened on and reached by: a full path on POSIX.
    QString serverName() const { return serverName_; }

signals:
    void otherInstance(const QStringList& parameters);

private:
    void readConnection(QLocalSocket* socket);

    QString serverName_;
    QString lockFileName_;
    // Why no trusted folder was used; said once when the copy tries to become first.
    QString folderProblem_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    QTimer poll_;
    QList<QStringList> pending_;
};

// The identifier for this program file and this user.
QString SingleInstanceName(const QString& programFile);

} // namespace morvane
