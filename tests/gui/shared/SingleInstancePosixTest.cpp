// One copy per user, where POSIX decides: the private folder for the lock and the socket, what
// another local user can and cannot do to them, and the length a socket's path may have.

#include "SingleInstanceFixture.h"

#include <QFileInfo>
#include <QLocalServer>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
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

// The runtime folder holds the lock and the socket only when it is the user's alone; otherwise the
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
        const std::string expected = name.toStdString() + ";" + name.toStdString() + ".lock;";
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

        // A killed copy leaves its lock and socket where the next start looks, and nothing else.
        QProcess holder;
        ASSERT_NO_FATAL_FAILURE(StartHolder(holder, name));
        holder.kill();
        ASSERT_TRUE(holder.waitForFinished());
        EXPECT_EQ(Listing(tmp_), plantedOnly);
        EXPECT_EQ(Listing(OwnFolder()), name.toStdString() + ";" + name.toStdString() + ".lock;");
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
    // Longer than a local socket's path may be; the lock file's name is not limited so.
    SingleInstance first(UniqueName() + QString(120, QLatin1Char('x')));
    // The same steps as the copy's: Qt's reason for a name too long comes from the errno that the
    // step before left.
    QLocalServer probe;
    QLocalServer::removeServer(first.serverName());
    probe.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_FALSE(probe.listen(first.serverName()));
    WarningLog log;
    EXPECT_TRUE(first.tryBecomeFirst());
    EXPECT_EQ(log.Count({first.serverName(), probe.errorString()}), 1) << log.All().toStdString();
}

} // namespace
} // namespace morvane::test
