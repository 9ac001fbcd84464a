#pragma once

// Only one copy of Morvane runs per user. The first copy holds a lock file and listens on a local
// socket; a later copy hands its parameters over and ends. The running copy looks at what arrived
// once a second and reports each announcement.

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
    // `name` identifies the program (the program file's name); the user is added to it.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy; it then listens for announcements. A lock left by a copy that
    // died is taken over. A copy that cannot listen still runs, and says why in a warning.
    bool tryBecomeFirst();
    // Hands the parameters to the running copy; false, with a warning, when it could not be reached.
    bool announce(const QStringList& parameters, int timeoutMs = 3000);

signals:
    void otherInstance(const QStringList& parameters);

private:
    void readConnection(QLocalSocket* socket);

    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    QTimer poll_;
    QList<QStringList> pending_;
};

// The identifier for this program file and this user.
QString SingleInstanceName(const QString& programFile);

} // namespace morvane
