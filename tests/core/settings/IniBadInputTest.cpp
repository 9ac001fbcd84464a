// The settings file as whatever may lie in its place: each gives defaults or its text in bounded
// time, never crashes, and is written only where a save is meant to write it.

#include "core/settings/MyIniFiles.h"

#include "core/platform/ReadLimits.h"

#include "tests/support/BadInputs.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace morvane {
namespace {

using test::BadInput;
using test::TempFolder;
using namespace std::chrono_literals;

TEST(IniBadInput, EachInputGivesItsDefinedResult) {
    const std::string text = "[Window]\r\nTop=10\r\n";
    for (const BadInput& input : test::BadInputs()) {
        SCOPED_TRACE(input.name);
        TempFolder dir;
        const std::string path = dir / "Morvane.ini";
        const std::string unmade = input.make(path, text, kMaxSettingsFileBytes);
        ASSERT_EQ(unmade, "");
        const std::string before = test::Snapshot(path);
        const std::string oldBytes = input.expect == BadInput::Expect::Unreadable ? "" : test::ReadBytes(path);

        // What a run does: read at start, write at the end.
        const test::ChildResult run = test::RunInChild(
            [&] {
                TIniFile ini(path);
                const std::int32_t top = ini.ReadInteger("Window", "Top", 25);
                ini.WriteInteger("Window", "Top", 7);
                return "canSave=" + std::to_string(ini.canSave()) + " top=" + std::to_string(top) +
                       " saveFailed=" + std::to_string(ini.lastSaveFailed());
            },
            10s, input.needsOtherUser ? test::OtherUserIfRoot() : std::nullopt);
        if (!run.exitedNormally) {
            ADD_FAILURE() << run.how;
            continue;
        }

        switch (input.expect) {
        case BadInput::Expect::Unreadable:
            EXPECT_EQ(run.output, "canSave=0 top=25 saveFailed=1");
            EXPECT_EQ(test::Snapshot(path), before);
            break;
        case BadInput::Expect::ReadsText:
        case BadInput::Expect::ReadsNoKeys: {
            const bool text = input.expect == BadInput::Expect::ReadsText;
            EXPECT_EQ(run.output, std::string("canSave=1 top=") + (text ? "10" : "25") + " saveFailed=0");
            // Every line as it was read, the one written line changed or added, nothing else.
            TIniFile expected = TIniFile::FromBytes(path, oldBytes);
            expected.SetValue("Window", "Top", "7");
            EXPECT_EQ(test::ReadBytes(path), expected.Serialize());
            break;
        }
        }
        EXPECT_EQ(dir.Listing(), "Morvane.ini;");
    }
}

// Address-space limits and AddressSanitizer's shadow memory do not mix.
#if !defined(__SANITIZE_ADDRESS__)
// Four million line breaks are within the size limit but make more than a hundred megabytes of
// lines: with no memory for them the file counts as unreadable instead of ending the program.
TEST(IniBadInput, NoMemoryForTheLinesIsAnUnreadableFile) {
    TempFolder dir;
    const std::string path = dir / "Morvane.ini";
    const std::string lineBreaks(kMaxSettingsFileBytes, '\n');
    test::WriteBytes(path, lineBreaks);

    const test::ChildResult run = test::RunInChild(
        [&] {
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            const auto inUse = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
            const rlimit limit{inUse + (rlim_t{64} << 20), inUse + (rlim_t{64} << 20)};
            if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
                return std::string("no limit");
            }
            TIniFile ini(path);
            ini.WriteInteger("Window", "Top", 7);
            return "canSave=" + std::to_string(ini.canSave()) + " saveFailed=" + std::to_string(ini.lastSaveFailed());
        },
        10s);
    ASSERT_TRUE(run.exitedNormally) << run.how;
    EXPECT_EQ(run.output, "canSave=0 saveFailed=1");
    EXPECT_EQ(test::ReadBytes(path), lineBreaks);
}
#endif

} // namespace
} // namespace morvane
