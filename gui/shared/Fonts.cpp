#include "Fonts.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace morvane {

namespace {

// Debian's fonts-wine has a Tahoma with the widths of the real one, in a folder fontconfig does not search.
const char* const kWineTahoma[] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"};

} // namespace

void UseDesignFonts() {
    const QString tahoma = QStringLiteral("Tahoma");
    if (!QFontDatabase::hasFamily(tahoma)) {
        for (const char* file : kWineTahoma) {
            if (QFile::exists(QString::fromLatin1(file))) {
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            }
        }
    }
    // Average advance of English text, in 1/2048 em: Segoe UI 908 (Semibold 937, Bold 973), Tahoma 917;
    // Liberation Sans 913 (bold 983), Open Sans 960, DejaVu Sans 1041 (bold 1176), Qt's pick otherwise.
    const QString liberationSans = QStringLiteral("Liberation Sans");
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), liberationSans);
    QFont::insertSubstitution(QStringLiteral("Segoe UI Semibold"), liberationSans);
    QFont::insertSubstitution(tahoma, liberationSans);
    // Inconsolata is drawn after Consolas: 0.50 em a character against its 0.55; DejaVu Sans Mono has 0.60.
    QFont::insertSubstitution(QStringLiteral("Consolas"), QStringLiteral("Inconsolata"));
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 9));
}

} // namespace morvane
