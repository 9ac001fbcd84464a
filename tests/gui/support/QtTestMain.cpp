// GoogleTest main for window tests: one QApplication for the whole run, offscreen unless told otherwise.

#include "gui/app/QtTranslations.h"
#include "gui/shared/Fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // As the program does: the pictures are in a static library.
    Q_INIT_RESOURCE(morvane);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    morvane::InstallDutchQtTranslations();
    // The window's fonts as the program has them.
    morvane::UseDesignFonts();
    return RUN_ALL_TESTS();
}
