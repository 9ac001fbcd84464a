#include "Fonts.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace morvane {

namespace {

// Debian's fonts-wine has a Tahoma with the widths of the real one, in a folder fontconfig does not search.
// Only the regular face: no window shows Tahoma bold.
constexpr const char* kWineTahoma = "/usr/share/wine/fonts/tahoma.ttf";

} // namespace

void UseDesignFonts() {
    const QString tahoma = QStringLiteral("Tahoma");
    // A Tahoma installed under that name, not hasFamily()'s answer: that first has the name resolved
    // through the font system's aliases, which may lead to another family, and costs a start 1 M
    // instructions for nothing.
    if (!QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive) && QFile::exists(QLatin1String(kWineTahoma))) {
        QFontDatabase::addApplicationFont(QLatin1String(kWineTahoma));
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
