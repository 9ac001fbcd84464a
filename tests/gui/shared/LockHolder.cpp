// Stands in for a running copy in the single-copy tests: takes the lock under the name given, says
// so on standard output and runs until it is killed, which leaves the lock behind as a crash does.
// When another copy holds the lock, it announces itself to it and ends with 1.

#include "gui/shared/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: lock_holder NAME\n", stderr);
        return 2;
    }
    morvane::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    // A later copy hands its start over, as the program does, and ends.
    if (!instance.tryBecomeFirst()) {
        instance.announce({QStringLiteral("from-lock-holder")});
        return 1;
    }
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}
