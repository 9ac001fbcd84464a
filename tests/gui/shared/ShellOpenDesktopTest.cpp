// The desktop's opener (POSIX) takes every target as one URL: paths as file URLs, addresses as they are.

#include "gui/shared/ShellOpen.h"
#include "gui/shared/Version.h"
#include "tests/gui/support/UrlRecorder.h"
#include "tests/support/Files.h"
#include "tests/support/ScopedCwd.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace morvane::test {
namespace {

// Quotes, a command separator, a command substitution and a line break in one folder name.
const std::string kHostileName = "it's \"Jansen\"; $(touch x)\nrm -rf `x`";

QString Q(const std::string& path) {
    return QString::fromStdString(path);
}

TEST(ShellOpen, HandsEachTargetOverAsOneUrl) {
    const TempFolder temp;
    const QString hostile = Q(temp.MakeFolder(kHostileName));
    const QString accented =
        Q(temp.MakeFolder(QStringLiteral("Fr\u00E9d\u00E9rique \u00C5ngstr\u00F6m").toStdString()));

    struct Case {
        QString target;
        QUrl expected;
    };
    const Case cases[] = {
        {hostile, QUrl::fromLocalFile(hostile)},
        {accented, QUrl::fromLocalFile(accented)},
        {accented + QLatin1Char('/'), QUrl::fromLocalFile(accented + QLatin1Char('/'))},
        {QStringLiteral("https://www.aldfaer.net/"), QUrl(QStringLiteral("https://www.aldfaer.net/"))},
        {QStringLiteral("mailto:iemand@example.org?subject=Morvane%20" MORVANE_VERSION),
         QUrl(QStringLiteral("mailto:iemand@example.org?subject=Morvane%20" MORVANE_VERSION))},
        // A Windows drive path is a name like any other here, not a scheme.
        {QStringLiteral("C:\\Aldfaer"), QUrl::fromLocalFile(QDir::current().absoluteFilePath("C:\\Aldfaer"))},
    };
    UrlRecorder opener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        opener.urls.clear();
        EXPECT_GT(ShellOpen(nullptr, c.target), 32);
        ASSERT_EQ(opener.urls.size(), 1);
        EXPECT_EQ(opener.urls[0], c.expected);
    }
    // The mail program gets the subject "Morvane <version>".
    EXPECT_EQ(QUrl(cases[4].expected).query(QUrl::FullyDecoded), QStringLiteral("subject=Morvane " MORVANE_VERSION));
    // Nothing of the name was run.
    EXPECT_FALSE(QFile::exists(Q(temp / "x")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
}

// The real way out, with a stand-in for the desktop's opener that records the arguments it gets.
TEST(ShellOpen, DesktopOpenerGetsTheFolderAsOneArgumentAndRunsNothingOfIt) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "the offscreen platform has no desktop opener; the test runs again on an X server";
    }
    const TempFolder temp;
    const std::string work = temp.MakeFolder("work");
    const QString folder = Q(temp.MakeFolder(kHostileName));
    const std::string record = temp / "arguments";
    const std::string opener =
        temp.MakeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$MORVANE_TEST_RECORD.part\" && mv "
                                      "\"$MORVANE_TEST_RECORD.part\" \"$MORVANE_TEST_RECORD\"\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

    int result = 0;
    {
        const char* path = std::getenv("PATH");
        const ScopedEnv searched("PATH", (temp / "bin" + (path != nullptr ? ":" + std::string(path) : "")).c_str());
        const ScopedEnv recorded("MORVANE_TEST_RECORD", record.c_str());
        const ScopedCwd cwd(work);
        result = ShellOpen(nullptr, folder);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(Q(record)) && waited.elapsed() < 10000) {
            QTest::qWait(20);
        }
    }

    EXPECT_GT(result, 32);
    ASSERT_TRUE(QFile::exists(Q(record))) << "the opener was not started";
    const QList<QByteArray> arguments = QByteArray::fromStdString(ReadBytes(record)).split('\0');
    // printf ends every argument with a NUL, so one argument splits into itself and an empty tail.
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(QUrl::fromEncoded(arguments[0]).toLocalFile(), folder);
    for (const std::string& where : {work, temp.Path(), folder.toStdString()}) {
        EXPECT_FALSE(QFile::exists(Q(where + "/x"))) << where;
    }
}

} // namespace
} // namespace morvane::test
