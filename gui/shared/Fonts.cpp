#include "Fonts.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>

#include <utility>

namespace morvane {

namespace {

// Debian's fonts-wine has a Tahoma with the widths of the real one, in a folder fontconfig does not search.
// Only the regular face: no window shows Tahoma bold.
constexpr const char* kWineTahoma = "/usr/share/wine/fonts/tahoma.ttf";

// Design face -> its installed stand-in, for the design faces this machine lacks.
QHash<QString, QString>& StandIns() {
    static QHash<QString, QString> standIns;
    return standIns;
}

} // namespace

void UseDesignFonts() {
    // The installed families as listed: hasFamily() would first resolve each name through the font
    // system's aliases, which may lead to another family.
    const QStringList installed = QFontDatabase::families();
    const auto isInstalled = [&installed](const QString& family) {
        return installed.contains(family, Qt::CaseInsensitive);
    };
    const QString tahoma = QStringLiteral("Tahoma");
    bool haveTahoma = isInstalled(tahoma);
    if (!haveTahoma && QFile::exists(QLatin1String(kWineTahoma))) {
        haveTahoma = QFontDatabase::addApplicationFont(QLatin1String(kWineTahoma)) >= 0;
    }
    // Average advance of English text, in 1/2048 em: Segoe UI 908 (Semibold 937, Bold 973), Tahoma 917;
    // Liberation Sans 913 (bold 983), Open Sans 960, DejaVu Sans 1041 (bold 1176), Qt's pick otherwise.
    const QString liberationSans = QStringLiteral("Liberation Sans");
    const std::pair<QString, QString> standIns[] = {
        {QStringLiteral("Segoe UI"), liberationSans},
        {QStringLiteral("Segoe UI Semibold"), liberationSans},
        {tahoma, liberationSans},
        // Inconsolata is drawn after Consolas: 0.50 em a character against its 0.55; DejaVu Sans Mono has 0.60.
        {QStringLiteral("Consolas"), QStringLiteral("Inconsolata")},
    };
    QHash<QString, QString>& mapped = StandIns();
    mapped.clear();
    for (const auto& [design, standIn] : standIns) {
        // Fonts that name the design face themselves (rich text, a font made in code) still find the
        // stand-in through the substitution, only later.
        QFont::insertSubstitution(design, standIn);
        const bool designThere = design == tahoma ? haveTahoma : isInstalled(design);
        if (!designThere && isInstalled(standIn)) {
            mapped.insert(design, standIn);
        }
    }
    QApplication::setFont(QFont(InstalledFamily(QStringLiteral("Segoe UI")), 9));
}

QString InstalledFamily(const QString& designFamily) {
    return StandIns().value(designFamily, designFamily);
}

} // namespace morvane
