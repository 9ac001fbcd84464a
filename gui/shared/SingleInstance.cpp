#include "SingleInstance.h"

#include "core/platform/PrivateFolder.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

namespace morvane {

namespace {
constexpr int kPollIntervalMs = 1000;

QString UserName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        user = qEnvironmentVariable("USERNAME");
    }
    return user;
}
} // namespace

QString SingleInstanceName(const QString& programFile) {
    // Only characters that are safe in a socket and lock-file name; the hash keeps names apart
    // that the filtering would make equal.
    const QString raw = QFileInfo(programFile).fileName() + QLatin1Char('-') + UserName();
    QString safe;
    for (const QChar c : raw) {
        safe += c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ? c : QLatin1Char('_');
    }
    const QByteArray hash = QCryptographicHash::hash(raw.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return safe.left(40) + QLatin1Char('-') + QString::fromLatin1(hash);
}

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent) {
    const platform::PrivateFolder folder = platform::FindPrivateFolder("morvane");
    const QString path = QString::fromStdString(folder.path);
    folderProblem_ = QString::fromStdString(folder.problem);
    switch (folder.kind) {
    case platform::PrivateFolderKind::NotNeeded:
        serverName_ = name;
        lockFileName_ = QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"));
        break;
    case platform::PrivateFolderKind::Lasting:
        serverName_ = path + QLatin1Char('/') + name;
        lockFileName_ = serverName_ + QStringLiteral(".lock");
        break;
    case platform::PrivateFolderKind::None:
        break;
    }
    poll_.setInterval(kPollIntervalMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
        while (!pending_.isEmpty()) {
            emit otherInstance(pending_.takeFirst());
        }
    });
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readConnection(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            readConnection(socket);
        }
    });
}

SingleInstance::~SingleInstance() {
    server_.close();
    if (lock_) {
        lock_->unlock();
    }
}

bool SingleInstance::tryBecomeFirst() {
    // Starting matters more than being the only copy.
    if (lockFileName_.isEmpty()) {
        qWarning("Morvane: runs without the single-copy check, no private folder for its lock: %s",
                 qUtf8Printable(folderProblem_));
        return true;
    }
    lock_ = std::make_unique<QLockFile>(lockFileName_);
    // A lock left by a copy that died is taken over (QLockFile checks the process).
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    QLocalServer::removeServer(serverName_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    // This copy still runs, but later starts cannot reach it and end without a word.
    if (!server_.listen(serverName_)) {
        qWarning("Morvane: later starts cannot reach this copy, listening on %s failed: %s",
                 qUtf8Printable(serverName_), qUtf8Printable(server_.errorString()));
    }
    poll_.start();
    return true;
}

void SingleInstance::readConnection(QLocalSocket* socket) {
    QDataStream in(socket);
    in.startTransaction();
    QStringList parameters;
    in >> parameters;
    if (in.commitTransaction()) {
        pending_.append(parameters);
    }
}

bool SingleInstance::announce(const QStringList& parameters, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QString failure;
    // The running copy may still be starting: try again until it listens.
    while (clock.elapsed() < timeoutMs) {
        QLocalSocket socket;
        socket.connectToServer(serverName_);
        if (socket.waitForConnected(500)) {
            QByteArray message;
            QDataStream out(&message, QIODevice::WriteOnly);
            out << parameters;
            socket.write(message);
            const bool written = socket.waitForBytesWritten(1000);
            if (!written) {
                failure = socket.errorString();
            }
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState) {
                socket.waitForDisconnected(500);
            }
            if (written) {
                return true;
            }
            break;
        }
        failure = socket.errorString();
        QThread::msleep(100);
    }
    // The user sees nothing either way: this copy ends without a window.
    qWarning("Morvane: the running copy could not be told of this start on %s: %s", qUtf8Printable(serverName_),
             qUtf8Printable(failure.isEmpty() ? QStringLiteral("no attempt within %1 ms").arg(timeoutMs) : failure));
    return false;
}

} // namespace morvane
