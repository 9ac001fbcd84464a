// One copy per user, where POSIX decides: the private folder for the socket, what another local user
// can and cannot do to it, a copy that stops answering, clients that send garbage or never finish,
// and a socket that cannot be made.

#include "SingleInstanceFixture.h"

#include "core/platform/SingleCopy.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace morvane::test {
namespace {

// Another local user, whom only root can give files to.
constexpr uid_t kOtherUser = 12345;

void GiveToOtherUser(const QString& path) {
    ASSERT_EQ(lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0)
        << path.toStdString() << ": " << std::strerror(errno);
}

void MakeFolder(const QString& path, mode_t mode) {
    ASSERT_TRUE(QDir().mkdir(path)) << path.toStdString();
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Another local user who makes the files of the shared names in the shared temporary folder first
// must not stop every start (a lock nobody else can remove) nor leave the first copy deaf (a socket
// name nobody else can take). Root removes any file, so a folder that is not empty stands in for the
// socket: it cannot be removed by anyone at all.
TEST_F(SingleInstanceTest, AnotherUsersFilesAtTheSharedNamesNeitherStopNorDeafenIt) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give files to another user";
    }
    ASSERT_EQ(chmod(QFile::encodeName(tmp_).constData(), 01777), 0);
    struct Case {
        const char* what;
        bool lock;
        bool socket;
    };
    for (const Case& c : {Case{"something at the socket's name", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.what);
        const QString name = UniqueName();
        const QString shared = QDir(tmp_).filePath(name);
        if (c.lock) {
            QFile lock(shared + QStringLiteral(".lock"));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.close();
            ASSERT_TRUE(lock.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            ASSERT_NO_FATAL_FAILURE(GiveToOtherUser(lock.fileName()));
        }
        if (c.socket) {
            ASSERT_NO_FATAL_FAILURE(MakeFolder(shared, 0755));
            QFile inside(shared + QStringLiteral("/keep"));
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
            ASSERT_NO_FATAL_FAILURE(GiveToOtherUser(inside.fileName()));
            ASSERT_NO_FATAL_FAILURE(GiveToOtherUser(shared));
        }
        ASSERT_NO_FATAL_FAILURE(ExpectOneCopyHearingTheNext(name));
    }
}

// The runtime folder holds the socket only when it is the user's alone; otherwise the
// user's own folder in the cache folder does.
TEST_F(SingleInstanceTest, TheRuntimeFolderIsUsedOnlyWhenItIsTheUsersAlone) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a folder to another user";
    }
    struct Case {
        const char* what;
        mode_t mode;
        bool otherUser;
        bool used;
    };
    int n = 0;
    for (const Case& c :
         {Case{"private", 0700, false, true}, Case{"open to all", 0777, false, false},
          Case{"readable by the group", 0750, false, false}, Case{"another user's", 0700, true, false}}) {
        SCOPED_TRACE(c.what);
        const QString runtime = InRoot("run" + std::to_string(++n));
        ASSERT_NO_FATAL_FAILURE(MakeFolder(runtime, c.mode));
        if (c.otherUser) {
            ASSERT_NO_FATAL_FAILURE(GiveToOtherUser(runtime));
        }
        test::ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData());
        const QString name = UniqueName();
        SingleInstance first(name);
        ASSERT_TRUE(first.tryBecomeFirst());
        // The socket alone: the guard beside it lives only while a copy starts or ends.
        const std::string expected = name.toStdString() + ";";
        EXPECT_EQ(Listing(runtime), c.used ? expected : "");
        EXPECT_EQ(Listing(OwnFolder()), c.used ? "" : expected);
    }
}

// Not even the cache folder can be made: the program starts all the same, and says why.
TEST_F(SingleInstanceTest, NoFolderAtAllStillLetsItStart) {
    const QString missing = InRoot("missing");
    test::ScopedEnv env("HOME", QFile::encodeName(missing).constData());
    WarningLog log;
    SingleInstance first(UniqueName());
    EXPECT_TRUE(first.tryBecomeFirst());
    EXPECT_EQ(log.Count({QStringLiteral("without the single-copy check"), missing}), 1) << log.All().toStdString();
    EXPECT_EQ(Listing(tmp_), "");
}

// Another local user who plants something where the user's own folder in the temporary folder was
// once looked for switches the check off no more: two starts still meet, and no start leaves a folder
// behind that later ones would not use, whether it ends or is killed.
TEST_F(SingleInstanceTest, SomethingPlantedInTheTemporaryFolderDoesNotSwitchTheCheckOff) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give files to another user";
    }
    ASSERT_EQ(chmod(QFile::encodeName(tmp_).constData(), 01777), 0);
    const QString planted = tmp_ + QStringLiteral("/morvane-") + QString::number(geteuid());
    const QString theirs = InRoot("theirs");
    ASSERT_NO_FATAL_FAILURE(MakeFolder(theirs, 0700));
    ASSERT_NO_FATAL_FAILURE(GiveToOtherUser(theirs));
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"another user's folder open to all",
         [&] {
             MakeFolder(planted, 0777);
             GiveToOtherUser(planted);
         }},
        {"a link to another user's folder",
         [&] {
             ASSERT_TRUE(QFile::link(theirs, planted));
             GiveToOtherUser(planted);
         }},
        {"a plain file",
         [&] {
             QFile file(planted);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             GiveToOtherUser(planted);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.plant());
        const std::string plantedOnly = QFileInfo(planted).fileName().toStdString() + ";";
        ASSERT_EQ(Listing(tmp_), plantedOnly);
        const QString name = UniqueName();

        ASSERT_NO_FATAL_FAILURE(ExpectOneCopyHearingTheNext(name));
        EXPECT_EQ(Listing(tmp_), plantedOnly);
        EXPECT_EQ(Listing(OwnFolder()), "");

        // A killed copy leaves its socket where the next start looks, and nothing else.
        QProcess holder;
        ASSERT_NO_FATAL_FAILURE(StartHolder(holder, name));
        holder.kill();
        ASSERT_TRUE(holder.waitForFinished());
        EXPECT_EQ(Listing(tmp_), plantedOnly);
        EXPECT_EQ(Listing(OwnFolder()), name.toStdString() + ";");
        {
            SingleInstance next(name);
            EXPECT_TRUE(next.tryBecomeFirst());
            SingleInstance later(name);
            EXPECT_FALSE(later.tryBecomeFirst());
        }
        EXPECT_EQ(Listing(OwnFolder()), "");

        ASSERT_TRUE(std::filesystem::remove(planted.toStdString()));
    }
}

// Neither failure changes what the user sees; someone who runs Morvane from a terminal learns why.
TEST_F(SingleInstanceTest, AFirstCopyThatCannotListenRunsAndSaysWhy) {
    struct Case {
        const char* what;
        QString name;
        bool folderAtTheName;
        QString reason;
    };
    const QString name = UniqueName();
    const Case cases[] = {
        {"a path longer than a socket's may be", name + QString(120, QLatin1Char('x')), false,
         QStringLiteral("longer than a local socket's path may be")},
        {"a folder at the socket's name", name, true, QStringLiteral("is a folder")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SingleInstance first(c.name);
        if (c.folderAtTheName) {
            ASSERT_TRUE(QDir().mkpath(first.serverName() + QStringLiteral("/inside")));
        }
        WarningLog log;
        EXPECT_TRUE(first.tryBecomeFirst());
        EXPECT_EQ(log.Count({QStringLiteral("later starts cannot reach this copy"), first.serverName(), c.reason}), 1)
            << log.All().toStdString();
    }
}

// A copy that does not answer (stopped, or busy on its own thread) still runs: its socket is not
// taken for one that died.
TEST_F(SingleInstanceTest, ACopyThatDoesNotAnswerStillKeepsLaterStartsOut) {
    const QString name = UniqueName();
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(StartHolder(holder, name));
    ASSERT_EQ(kill(static_cast<pid_t>(holder.processId()), SIGSTOP), 0);
    {
        SingleInstance second(name);
        EXPECT_FALSE(second.tryBecomeFirst());
        WarningLog log;
        // Told nothing in time, it gives up and says so.
        EXPECT_FALSE(second.announce({}, 300));
        EXPECT_EQ(log.Count({QStringLiteral("no receipt within 300 ms")}), 1) << log.All().toStdString();
    }
    ASSERT_EQ(kill(static_cast<pid_t>(holder.processId()), SIGCONT), 0);
    holder.kill();
    holder.waitForFinished();
}

// Taking over a dead copy's socket (look, remove, bind) happens under a brief lock of a guard file
// beside it, so that a copy starting at the same moment cannot remove the socket just bound: a start
// waits while another holds it, and goes on when it is let go.
TEST_F(SingleInstanceTest, ATakeOverWaitsForOneUnderWay) {
    const QString name = UniqueName();
    QProcess dead;
    ASSERT_NO_FATAL_FAILURE(StartHolder(dead, name));
    const QString socketPath = [&] {
        SingleInstance probe(name);
        return probe.serverName();
    }();
    dead.kill();
    ASSERT_TRUE(dead.waitForFinished());
    const QByteArray guardPath = QFile::encodeName(socketPath + QStringLiteral(".lock"));
    const int guard = open(guardPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(guard, 0) << std::strerror(errno);
    ASSERT_EQ(flock(guard, LOCK_EX), 0);

    QProcess next;
    next.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lock_holder")), {name});
    ASSERT_TRUE(next.waitForStarted(15000));
    EXPECT_FALSE(next.waitForReadyRead(1000));
    EXPECT_EQ(next.state(), QProcess::Running);
    close(guard);
    ASSERT_TRUE(next.waitForReadyRead(15000)) << next.readAllStandardError().toStdString();
    EXPECT_EQ(next.readAllStandardOutput(), "locked\n");
    next.kill();
    next.waitForFinished();
}

// A client of this user connected to the socket by hand: its descriptor.
int ConnectByHand(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()) + 1);
    EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    return fd;
}

// Clients that send garbage, too much, half an announcement and stop, or nothing at all, and more of
// them than the running copy reads at once: none of them holds it up, and a real later start is
// still heard.
TEST_F(SingleInstanceTest, GarbageAndUnfinishedClientsDoNotHoldTheFirstCopyUp) {
    const QString name = UniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomeFirst());
    QSignalSpy received(&first, &SingleInstance::otherInstance);
    const std::string whole = platform::EncodeAnnouncement({"one", "two"});
    const std::string sends[] = {
        std::string("\xff\xff\xff\xff garbage", 13),
        std::string(platform::kMaxAnnouncementBytes + 100, '\x01'),
        whole.substr(0, whole.size() - 2),
        whole.substr(0, 1),
        {},
    };
    std::vector<int> clients;
    for (int round = 0; round < 3; ++round) {
        for (const std::string& bytes : sends) {
            const int fd = ConnectByHand(first.serverName());
            ASSERT_GE(fd, 0);
            // Not all of the oversized one need fit before the copy reads.
            (void)send(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 60000), MSG_DONTWAIT | MSG_NOSIGNAL);
            clients.push_back(fd);
        }
    }
    ExpectOnlyTheRealStartHeard(name, received);
    for (const int fd : clients) {
        close(fd);
    }
}

} // namespace
} // namespace morvane::test
