#include "core/settings/ConfigPaths.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using platform::PathStyle;

// A folder named after the program file, holding its name with ".ini". The name is split off by the
// rules of the platform it runs on: on POSIX '\' and ':' belong to names, so a program file called
// "Mor\vane:2" keeps its whole name.
TEST(ConfigLocation, NamedAfterTheProgramFileByThePlatformsRules) {
    struct Case {
        const char* program;
        const char* appData;
        PathStyle style;
        const char* dir;
        const char* file;
    };
    const Case cases[] = {
        {R"(C:\Program Files\Morvane\Morvane.exe)", R"(C:\Users\an\AppData\Local\)", PathStyle::Windows,
         R"(C:\Users\an\AppData\Local\Morvane\)", R"(C:\Users\an\AppData\Local\Morvane\Morvane.ini)"},
        {"/usr/bin/morvane", "/home/an/.config/", PathStyle::Posix, "/home/an/.config/morvane/",
         "/home/an/.config/morvane/morvane.ini"},
        // A name that still holds a dot: the folder keeps it, the file is named by the part before it.
        {R"(C:\Tools\Morvane.test.exe)", R"(C:\Local\)", PathStyle::Windows, R"(C:\Local\Morvane.test\)",
         R"(C:\Local\Morvane.test\Morvane.ini)"},
        // Without a per-user folder the program's own folder serves.
        {R"(C:\Tools\Morvane.exe)", "", PathStyle::Windows, R"(C:\Tools\)", R"(C:\Tools\Morvane.ini)"},
        {"C:Morvane.exe", "", PathStyle::Windows, "C:", "C:Morvane.ini"},
        {"/opt/tools/Mor\\vane:2", "/home/an/.config/", PathStyle::Posix, "/home/an/.config/Mor\\vane:2/",
         "/home/an/.config/Mor\\vane:2/Mor\\vane:2.ini"},
        {"/opt/Win\\dows:x/morvane", "", PathStyle::Posix, "/opt/Win\\dows:x/", "/opt/Win\\dows:x/morvane.ini"},
        {"/opt/Win\\dows:x/morvane", "", PathStyle::Windows, "/opt/Win\\dows:x/", "/opt/Win\\dows:x/morvane.ini"},
        {"/opt/tools/Mor\\vane", "/cfg/", PathStyle::Windows, "/cfg/vane\\", "/cfg/vane\\vane.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const ConfigLocation loc = ConfigLocationFor(c.program, c.appData, c.style);
        EXPECT_EQ(loc.dir, c.dir);
        EXPECT_EQ(loc.file, c.file);
    }
}

} // namespace
} // namespace morvane
