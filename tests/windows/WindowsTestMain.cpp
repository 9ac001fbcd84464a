// GoogleTest main for the companion windows' tests: one QApplication for the whole run, offscreen
// unless told otherwise, with the fonts and resources the program has.

#include "app/Fonts.h"
#include "app/QtTranslations.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // As the program does: pictures and help pages are in a static library.
    Q_INIT_RESOURCE(morvane);
    Q_INIT_RESOURCE(help);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    morvane::InstallDutchQtTranslations();
    morvane::UseDesignFonts();
    return RUN_ALL_TESTS();
}
