// Aldfaer.iniprogram as whatever may lie in its place: each gives its recent tree or nothing in
// bounded time, never crashes, and is never written.

#include "core/trees/TreePaths.h"

#include "core/platform/ReadLimits.h"

#include "tests/support/BadInputs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace morvane {
namespace {

using test::BadInput;
using test::TempFolder;
using namespace std::chrono_literals;

TEST(IniProgramBadInput, EachInputGivesItsDefinedResult) {
    for (const BadInput& input : test::BadInputs()) {
        SCOPED_TRACE(input.name);
        TempFolder dir;
        const std::string tree = dir.MakeFile("Familie.aldf");
        const std::string text = "[Main]\r\nRecent=" + tree + "\r\n[Path]\r\nFileHistory0=" + tree + "\r\n";
        const std::string path = dir / "Aldfaer.iniprogram";
        // An empty string means the input was made; any other text is printed and ends the whole
        // test, not just this input.
        ASSERT_EQ(input.make(path, text, kMaxIniProgramFileBytes), "");
        const std::string before = test::Snapshot(path);

        // The readers run in a child process with a ten second limit, so a crash or a hang is
        // reported for this input and the loop goes on to the next.
        const test::ChildResult run = test::RunInChild(
            [&] {
                return "recent=" + ReadRecentTree(path) + " history=" + std::to_string(ReadHistoryTrees(path).size());
            },
            10s, input.needsOtherUser ? test::OtherUserIfRoot() : std::nullopt);
        if (!run.exitedNormally) {
            ADD_FAILURE() << run.how;
            continue;
        }

        // Recent and FileHistory0 name the same existing tree, so an input that reads as text
        // gives exactly one history entry, and any other gives neither.
        const bool readsText = input.expect == BadInput::Expect::ReadsText;
        EXPECT_EQ(run.output, readsText ? "recent=" + tree + " history=1" : std::string("recent= history=0"));
        EXPECT_EQ(test::Snapshot(path), before);
        // An extra name here would be something the readers left beside the file.
        EXPECT_EQ(dir.Listing(), "Aldfaer.iniprogram;Familie.aldf;");
    }
}

} // namespace
} // namespace morvane
