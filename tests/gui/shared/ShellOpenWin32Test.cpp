// The Windows shell's "open" (ShellExecuteW): each target reaches the program the shell starts for it
// unchanged, and the result is the shell's own code, a success for what exists and a failure for a
// folder that does not.

#include "gui/shared/ShellOpen.h"
#include "gui/shared/Version.h"
#include "tests/gui/support/OpenRecorder.h"
#include "tests/support/TempFolder.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// What a Windows name may hold that a command line would make something of: a quote, separators, a
// per cent sign and the command prompt's escape character. (A name that holds a variable of the
// environment between per cent signs the shell expands.)
const QString kAwkwardName = QStringLiteral("it's Jansen & co; 50% ^x");

TEST(ShellOpenWin32, HandsEachTargetUnchangedToTheShell) {
    const TempFolder temp;
    const QString awkward = QString::fromStdString(temp.MakeFolder(kAwkwardName.toStdString()));
    const QString accented = QString::fromStdString(
        temp.MakeFolder(QStringLiteral("Fr\u00E9d\u00E9rique \u00C5ngstr\u00F6m").toStdString()));
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    const QString targets[] = {
        awkward,
        accented,
        accented + QLatin1Char('\\'),
        QStringLiteral("https://www.aldfaer.net/"),
        QStringLiteral("mailto:iemand@example.org?subject=Morvane%20" MORVANE_VERSION),
    };
    OpenRecorder opener;
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_GT(ShellOpen(&owner, target), 32);
        EXPECT_EQ(opener.Next(), target);
    }
    EXPECT_EQ(opener.Rest(), QStringList());
}

TEST(ShellOpenWin32, MissingFolderIsTheShellsFailure) {
    const TempFolder temp;
    OpenRecorder opener;
    const int result = ShellOpen(nullptr, QString::fromStdString(temp / "weg"));
    EXPECT_GT(result, 0);
    EXPECT_LE(result, 32);
    EXPECT_EQ(opener.Rest(), QStringList());
}

} // namespace
} // namespace morvane::test
