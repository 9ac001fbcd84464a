#include "Application.h"

#include "Fonts.h"
#include "MainForm.h"
#include "QtTranslations.h"
#include "SingleInstance.h"

#include <QApplication>

namespace morvane {

int RunMorvane(int argc, char** argv) {
    QApplication app(argc, argv);
    UseDesignFonts();
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    InstallDutchQtTranslations();

    SingleInstance instance(SingleInstanceName(QApplication::applicationFilePath()));
    if (!instance.tryBecomeFirst()) {
        // Another copy runs: it is told, and this one ends without a window.
        instance.announce(QApplication::arguments().mid(1));
        return 0;
    }

    TMainForm mainForm(&instance);
    mainForm.show();
    return QApplication::exec();
}

} // namespace morvane
