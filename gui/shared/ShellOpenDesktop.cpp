// The desktop's opener (xdg-open and its kind, through Qt), which takes the target as one URL: a
// path becomes a file URL, never a command line, so no character of a name can make it run anything.

#include "ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace morvane {

namespace {

// The Windows shell's codes, kept so callers read the same everywhere.
constexpr int kOpened = 33;
constexpr int kNoAssociation = 31; // SE_ERR_NOASSOC

// Addresses are taken as addresses; everything else is a path. Only these schemes, so a folder named
// "a:b" is still a folder.
QUrl UrlFor(const QString& target) {
    const QUrl address(target);
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto") ||
        scheme == QLatin1String("file")) {
        return address;
    }
    if (target.isEmpty()) {
        return {};
    }
    // Relative to the working folder, as the Windows shell takes it.
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(target));
}

} // namespace

int ShellOpen(QWidget* /*owner*/, const QString& target) {
    const QUrl url = UrlFor(target);
    return url.isValid() && QDesktopServices::openUrl(url) ? kOpened : kNoAssociation;
}

} // namespace morvane
