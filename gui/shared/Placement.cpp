#include "Placement.h"

#include "core/settings/MyIniFiles.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace morvane {

QPoint OnScreenPosition(QPoint stored, QSize size, const std::vector<QRect>& screens, const QRect& primary) {
    const QRect window(stored, size);
    // Screens lie side by side without overlapping, so their parts of the window add up.
    qint64 shown = 0;
    for (const QRect& screen : screens) {
        const QRect part = window.intersected(screen);
        shown += static_cast<qint64>(part.width()) * part.height();
    }
    if (2 * shown >= static_cast<qint64>(size.width()) * size.height()) {
        return stored;
    }
    // A window larger than the screen keeps its top-left corner, and with it the title bar, on it.
    const int x = std::max(primary.left(), std::min(stored.x(), primary.right() + 1 - size.width()));
    const int y = std::max(primary.top(), std::min(stored.y(), primary.bottom() + 1 - size.height()));
    return {x, y};
}

void MoveToStoredPosition(QWidget* window, int left, int top) {
    const double ratio = window->devicePixelRatioF();
    const QPoint stored(qRound(left / ratio), qRound(top / ratio));
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        window->move(stored);
        return;
    }
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.push_back(screen->availableGeometry());
    }
    // Before its first showing a window knows no frame; the frame adds a few pixels, no more.
    window->move(OnScreenPosition(stored, window->frameGeometry().size(), screens, primary->availableGeometry()));
}

QPoint ReadStoredPosition(const TIniFile& ini, std::string_view section, int fallback) {
    return {ini.ReadInteger(section, "Left", fallback), ini.ReadInteger(section, "Top", fallback)};
}

void StorePosition(TIniFile& ini, std::string_view section, const QWidget* window) {
    const double ratio = window->devicePixelRatioF();
    ini.SetInteger(section, "Top", qRound(window->y() * ratio));
    ini.SetInteger(section, "Left", qRound(window->x() * ratio));
}

void SavePosition(const std::string& configFile, std::string_view section, const QWidget* window) {
    TIniFile ini(configFile);
    StorePosition(ini, section, window);
    ini.Save();
    if (ini.lastSaveFailed()) {
        qWarning("Morvane: cannot write the settings file %s", configFile.c_str());
    }
}

} // namespace morvane
