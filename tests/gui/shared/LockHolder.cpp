// Stands in for a running copy in the single-copy tests: takes the lock under the name given, says
// so on standard output and runs until it is killed, which leaves the lock behind as a crash does.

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
    if (!instance.tryBecomeFirst()) {
        return 1;
    }
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}
