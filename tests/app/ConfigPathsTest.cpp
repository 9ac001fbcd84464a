#include "settings/ConfigPaths.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(ConfigLocation, NamedAfterTheProgramFile) {
    struct Case {
        const char* program;
        const char* appData;
        char separator;
        const char* dir;
        const char* file;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Morvane\\Morvane.exe", "C:\\Users\\an\\AppData\\Local\\", '\\',
         "C:\\Users\\an\\AppData\\Local\\Morvane\\", "C:\\Users\\an\\AppData\\Local\\Morvane\\Morvane.ini"},
        {"/usr/bin/morvane", "/home/an/.config/", '/', "/home/an/.config/morvane/",
         "/home/an/.config/morvane/morvane.ini"},
        // A name that still holds a dot: the folder keeps it, the file is named by the part before it.
        {"C:\\Tools\\Morvane.test.exe", "C:\\Local\\", '\\', "C:\\Local\\Morvane.test\\",
         "C:\\Local\\Morvane.test\\Morvane.ini"},
        // Without a per-user folder the program's own folder serves.
        {"C:\\Tools\\Morvane.exe", "", '\\', "C:\\Tools\\", "C:\\Tools\\Morvane.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const ConfigLocation loc = ConfigLocationFor(c.program, c.appData, c.separator);
        EXPECT_EQ(loc.dir, c.dir);
        EXPECT_EQ(loc.file, c.file);
    }
}

} // namespace
} // namespace morvane
