// One copy per user: the lock and the announcement of a later start.

#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// A name no other test run uses, so runs side by side never meet.
QString UniqueName() {
    return QStringLiteral("morvane-test-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate());
}

TEST(SingleInstanceTest, SecondCopyAnnouncesItselfToTheFirst) {
    const QString name = UniqueName();
    {
        SingleInstance first(name);
        ASSERT_TRUE(first.tryBecomeFirst());
        QSignalSpy received(&first, &SingleInstance::otherInstance);

        SingleInstance second(name);
        EXPECT_FALSE(second.tryBecomeFirst());
        const QStringList parameters{QStringLiteral("-x"), QStringLiteral("met spatie")};
        ASSERT_TRUE(second.announce(parameters));
        // The running copy looks once a second; the rest is slack for a loaded machine.
        ASSERT_TRUE(!received.isEmpty() || received.wait(10000));
        ASSERT_EQ(received.count(), 1);
        EXPECT_EQ(received[0][0].toStringList(), parameters);
    }
    // The name is free again once the first copy has ended.
    SingleInstance later(name);
    EXPECT_TRUE(later.tryBecomeFirst());
}

// Copies are told apart by program file and user, so two users on one machine each run their own.
TEST(SingleInstanceTest, NameDependsOnProgramFileAndUser) {
    const QByteArray oldUser = qgetenv("USER");
    qputenv("USER", "anna");
    const QString anna = SingleInstanceName(QStringLiteral("/usr/bin/morvane"));
    const QString annaOther = SingleInstanceName(QStringLiteral("/opt/x/other"));
    // Copies are recognised by the program file's name, wherever it stands.
    const QString annaElsewhere = SingleInstanceName(QStringLiteral("/home/anna/bin/morvane"));
    qputenv("USER", "bert");
    const QString bert = SingleInstanceName(QStringLiteral("/usr/bin/morvane"));
    qputenv("USER", oldUser);
    EXPECT_NE(anna, bert);
    EXPECT_NE(anna, annaOther);
    EXPECT_EQ(anna, annaElsewhere);
}

} // namespace
} // namespace morvane::test
