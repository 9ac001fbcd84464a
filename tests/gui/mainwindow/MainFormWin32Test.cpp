// Where Windows keeps the settings: %LOCALAPPDATA%\<program name>\<program name>.ini, the folder made
// at the first start.

#include "MainFormFixture.h"

#include <QDir>

#include <filesystem>

namespace morvane::test {
namespace {

TEST_F(MainFormTest, SettingsLandInTheLocalApplicationDataFolder) {
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    ASSERT_FALSE(local.isEmpty());
    const std::string folder = QDir::toNativeSeparators(local).toStdString() + "\\mainform_tests";
    ASSERT_FALSE(std::filesystem::exists(ToFsPath(folder)));
    Start();
    EXPECT_TRUE(std::filesystem::is_directory(ToFsPath(folder)));
    Finish();
    const std::string settings = ReadBytes(folder + "\\mainform_tests.ini");
    EXPECT_EQ(settings.substr(0, settings.find("[Options]")), "[Window]\r\nTop=25\r\nLeft=25\r\n");
}

} // namespace
} // namespace morvane::test
