// Saves killed at random moments: the settings file is always whole, old or new, and temporary files
// of killed saves do not pile up beside it.

#include "core/settings/MyIniFiles.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace morvane {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempFolder;

// Other than the settings file itself.
int TemporaryFiles(const std::string& folder) {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        count += entry.path().filename() != "Morvane.ini";
    }
    return count;
}

TEST(IniKilledSave, FileIsAlwaysWholeAndLeftoversDoNotPileUp) {
    TempFolder dir;
    const std::string path = dir / "Morvane.ini";
    // About the size of a real settings file: three sections, thirty keys.
    TIniFile ini = TIniFile::FromBytes(path, "; Morvane\r\n");
    for (int i = 0; i < 30; ++i) {
        const char* section = i < 10 ? "Window" : i < 20 ? "WindowH" : "Options";
        ini.SetValue(section, "Key" + std::to_string(i), "C:\\Aldfaer\\Stambomen\\Familie " + std::to_string(i));
    }
    ini.SetValue("Window", "Top", "1");
    const std::string oneVersion = ini.Serialize();
    ini.SetValue("Window", "Top", "22222");
    const std::string otherVersion = ini.Serialize();
    ini.Save();
    ASSERT_FALSE(ini.lastSaveFailed());

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int kills = 0;
    int killsThatLeftATemporaryFile = 0;
    while (kills < 300 && std::chrono::steady_clock::now() < deadline) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Read and save back and forth between the two versions, as runs of the program do.
            for (;;) {
                TIniFile run(path);
                run.WriteString("Window", "Top", run.ReadString("Window", "Top", "") == "1" ? "22222" : "1");
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";
        ++kills;

        const std::string bytes = ReadBytes(path);
        ASSERT_TRUE(bytes == oneVersion || bytes == otherVersion) << "after kill " << kills << ":\n" << bytes;
        ASSERT_TRUE(TIniFile(path).canSave());
        const int temporaries = TemporaryFiles(dir.Path());
        ASSERT_LE(temporaries, 1) << "after kill " << kills << ": " << dir.Listing();
        killsThatLeftATemporaryFile += temporaries;
    }
    std::cout << "killed saves survived: " << kills << " (" << killsThatLeftATemporaryFile
              << " left a temporary file)\n";
    EXPECT_GE(kills, 100) << "too few kills in the time to say much";

    TIniFile(path).WriteString("Options", "GrKl", "1");
    EXPECT_EQ(dir.Listing(), "Morvane.ini;");
}

} // namespace
} // namespace morvane
