/*
 * Runs the main window through one start and finish with no settings folder, checking the folder,
 * the single message and the exact saved text.
 */
#include "MainFormFixture.h"

#include <filesystem>

namespace morvane::test {
namespace {

TEST_F(MainFormTest, FirstStartCreatesTheFolderAndWritesEightLines) {
    const std::string dir = std::filesystem::path(SettingsFile()).parent_path();
    // Were the folder already there, the check after Start would prove nothing.
    ASSERT_FALSE(std::filesystem::exists(dir));
    Start();
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("C:\\Aldfaer\ris geen Aldfaer folder"));
    // The settings are saved here, so reading them must come after.
    Finish();
    EXPECT_EQ(ReadSettings(), "[Window]\r\nTop=25\r\nLeft=25\r\n[Options]\r\ncAldfaerMap=\r\n"
                              "mnSelected=1\r\nmnAllemaal=0\r\nGrKl=0\r\n");
}

} // namespace
} // namespace morvane::test
