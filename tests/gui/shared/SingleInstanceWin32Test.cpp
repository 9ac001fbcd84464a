// One copy per user, where Windows decides: a pipe instance someone made at the name first, and
// clients of the pipe that send garbage or never finish.

#include "SingleInstanceFixture.h"

#include "core/platform/SingleCopy.h"
#include "tests/support/UnderWine.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

namespace morvane::test {
namespace {

// Someone who made an instance of the pipe first would hear every later start: the first copy refuses
// to share the name, runs all the same and says why.
TEST_F(SingleInstanceTest, APipeMadeFirstBySomeoneElseIsNotSharedButSaid) {
    SingleInstance first(UniqueName());
    const std::wstring name = first.serverName().toStdWString();
    HANDLE planted = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 512,
                                      512, 0, nullptr);
    ASSERT_NE(planted, INVALID_HANDLE_VALUE) << GetLastError();
    HANDLE probe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, PIPE_TYPE_BYTE,
                                    PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE && RunningUnderWine()) {
        CloseHandle(probe);
        CloseHandle(planted);
        GTEST_SKIP() << "Wine makes a \"first\" pipe instance where one exists already";
    }
    ASSERT_EQ(probe, INVALID_HANDLE_VALUE);
    WarningLog log;
    EXPECT_TRUE(first.tryBecomeFirst());
    EXPECT_EQ(log.Count({QStringLiteral("later starts cannot reach this copy"), first.serverName()}), 1)
        << log.All().toStdString();
    CloseHandle(planted);
}

// Clients that send garbage, too much, half an announcement and stop, or nothing at all, and more of
// them than the running copy reads at once: none of them holds it up, and a real later start is
// still heard.
TEST_F(SingleInstanceTest, GarbageAndUnfinishedPipeClientsDoNotHoldTheFirstCopyUp) {
    const QString name = UniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomeFirst());
    QSignalSpy received(&first, &SingleInstance::otherInstance);
    const std::wstring pipe = first.serverName().toStdWString();
    const std::string whole = platform::EncodeAnnouncement({"one", "two"});
    const std::string sends[] = {
        std::string("\xff\xff\xff\xff garbage", 13),
        std::string(3000, '\x01'),
        whole.substr(0, whole.size() - 2),
        whole.substr(0, 1),
        {},
    };
    std::vector<HANDLE> clients;
    for (int round = 0; round < 3; ++round) {
        for (const std::string& bytes : sends) {
            HANDLE client = INVALID_HANDLE_VALUE;
            // Each connection needs the running copy to make the next instance, on this thread.
            for (int attempt = 0; attempt < 200 && client == INVALID_HANDLE_VALUE; ++attempt) {
                client = CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                if (client == INVALID_HANDLE_VALUE) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
                    Sleep(10);
                }
            }
            ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
            DWORD written = 0;
            if (!bytes.empty()) {
                // Within the pipe's buffer, so the write does not wait for the reader.
                ASSERT_TRUE(WriteFile(client, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
            }
            clients.push_back(client);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    ExpectOnlyTheRealStartHeard(name, received);
    for (HANDLE client : clients) {
        CloseHandle(client);
    }
}

} // namespace
} // namespace morvane::test
