#include "Application.h"

#include <QtGlobal>

int main(int argc, char** argv) {
    // The pictures are compiled into the window library, a static one: without asking for them here
    // the linker leaves them out.
    Q_INIT_RESOURCE(morvane);
    return morvane::RunMorvane(argc, argv);
}
