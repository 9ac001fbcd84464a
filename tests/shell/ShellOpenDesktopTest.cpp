// The desktop's opener (POSIX) takes every target as one URL: paths as file URLs, addresses as they are.

#include "app/Version.h"
#include "shell/ShellOpen.h"
#include "tests/app/UrlRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// Quotes, a command separator, a command substitution and a line break in one folder name.
const QString kHostileName = QStringLiteral("it's \"Jansen\"; $(touch x)\nrm -rf `x`");

TEST(ShellOpen, HandsEachTargetOverAsOneUrl) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString hostile = temp.filePath(kHostileName);
    const QString accented = temp.filePath(QStringLiteral("Fr\u00E9d\u00E9rique \u00C5ngstr\u00F6m"));
    ASSERT_TRUE(QDir().mkpath(hostile));
    ASSERT_TRUE(QDir().mkpath(accented));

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
    EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("x"))));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
}

// The real way out, with a stand-in for the desktop's opener that records the arguments it gets.
TEST(ShellOpen, DesktopOpenerGetsTheFolderAsOneArgumentAndRunsNothingOfIt) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "the offscreen platform has no desktop opener; the test runs again on an X server";
    }
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString bin = temp.filePath(QStringLiteral("bin"));
    const QString work = temp.filePath(QStringLiteral("work"));
    const QString folder = temp.filePath(kHostileName);
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(work) && QDir().mkpath(folder));
    const QString record = temp.filePath(QStringLiteral("arguments"));
    QFile opener(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$MORVANE_TEST_RECORD.part\" && mv \"$MORVANE_TEST_RECORD.part\" "
                 "\"$MORVANE_TEST_RECORD\"\n");
    opener.close();
    ASSERT_TRUE(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QByteArray oldPath = qgetenv("PATH");
    const QString oldWork = QDir::currentPath();
    qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath);
    qputenv("MORVANE_TEST_RECORD", QFile::encodeName(record));
    QDir::setCurrent(work);
    const int result = ShellOpen(nullptr, folder);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(record) && waited.elapsed() < 10000) {
        QTest::qWait(20);
    }
    QDir::setCurrent(oldWork);
    qputenv("PATH", oldPath);
    qunsetenv("MORVANE_TEST_RECORD");

    EXPECT_GT(result, 32);
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly)) << "the opener was not started";
    const QList<QByteArray> arguments = recorded.readAll().split('\0');
    // printf ends every argument with a NUL, so one argument splits into itself and an empty tail.
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(QUrl::fromEncoded(arguments[0]).toLocalFile(), folder);
    for (const QString& where : {work, temp.path(), folder}) {
        EXPECT_FALSE(QFile::exists(where + QStringLiteral("/x"))) << where.toStdString();
    }
}

} // namespace
} // namespace morvane::test
