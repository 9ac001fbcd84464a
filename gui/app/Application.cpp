#include "Application.h"

#include "QtTranslations.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/shared/ElidedLabel.h"
#include "gui/shared/Fonts.h"
#include "gui/shared/SingleInstance.h"
#include "gui/shared/Version.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmapCache>
#include <QSaveFile>
#include <QTimer>
#include <QWindow>

namespace morvane {

namespace {

// For the end-to-end tests, which click a control where it really is, not where numbers say it should
// be: with MORVANE_TEST_REPORT_GEOMETRY=<file> the shown window writes each visible named control as
// "objectName x y width height", in screen pixels from the window's top-left corner, and each title of
// the menu bar under its menu's name. A label's line goes on with a tab and the text it shows then
// (an elided path as elided, line breaks as spaces), so a test of a program it cannot look inside
// (the Windows one under Wine) reads what the user reads.
void ReportGeometryForTests(const QWidget& window, const QString& path) {
    const qreal ratio = window.devicePixelRatio();
    const auto screen = [ratio](int logical) { return QByteArray::number(qRound(logical * ratio)); };
    QByteArray lines;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !control->isVisibleTo(&window)) {
            continue;
        }
        const QPoint at = control->mapTo(&window, QPoint(0, 0));
        lines += name.toUtf8() + ' ' + screen(at.x()) + ' ' + screen(at.y()) + ' ' + screen(control->width()) + ' ' +
                 screen(control->height());
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            const auto* elided = qobject_cast<const ElidedLabel*>(label);
            QString shown = elided != nullptr ? elided->displayedText() : label->text();
            for (const char breaking : {'\r', '\n', '\t'}) {
                shown.replace(QLatin1Char(breaking), QLatin1Char(' '));
            }
            lines += '\t' + shown.toUtf8();
        }
        lines += '\n';
        // The menu bar's titles, under the names of their menus.
        if (const auto* bar = qobject_cast<const QMenuBar*>(control)) {
            for (QAction* action : bar->actions()) {
                if (action->menu() != nullptr && !action->menu()->objectName().isEmpty()) {
                    const QRect title = bar->actionGeometry(action).translated(at);
                    lines += action->menu()->objectName().toUtf8() + ' ' + screen(title.x()) + ' ' + screen(title.y()) +
                             ' ' + screen(title.width()) + ' ' + screen(title.height()) + '\n';
                }
            }
        }
    }
    // Whole or not at all: the test reads it as soon as it is there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size() || !file.commit()) {
        qWarning("Morvane: could not write the controls' geometry to %s: %s", qUtf8Printable(path),
                 qUtf8Printable(file.errorString()));
    }
}

// The report doubles as the sign that the start-up is over: it comes once the window is on the screen
// and the trees read at start are read, so that a test playing Aldfaer afterwards (moving the tree's
// time) cannot slip in between the time remembered and the reading of the contents it belongs to.
void ReportGeometryWhenStartedForTests(TMainForm& mainForm) {
    const QString path = qEnvironmentVariable("MORVANE_TEST_REPORT_GEOMETRY");
    if (path.isEmpty()) {
        return;
    }
    auto* poll = new QTimer(&mainForm);
    QObject::connect(poll, &QTimer::timeout, &mainForm, [&mainForm, poll, path] {
        const QWindow* window = mainForm.windowHandle();
        const Session& session = mainForm.session();
        if (window == nullptr || !window->isExposed() || !session.RememberedContentReady() ||
            session.trees().Looking()) {
            return;
        }
        poll->deleteLater();
        ReportGeometryForTests(mainForm, path);
    });
    poll->start(10);
}

} // namespace

int RunMorvane(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt's shared pixmap cache sweeps itself on a timer once anything is put in it, and the style puts
    // its group-box frame there at the first paint: an idle Morvane would wake for it. A window this
    // small redraws those few style pixmaps for nothing, and our own pictures keep their pixmaps.
    QPixmapCache::setCacheLimit(0);
    UseDesignFonts();
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setApplicationVersion(QStringLiteral(MORVANE_VERSION));
    InstallDutchQtTranslations();

    SingleInstance instance(SingleInstanceName(QApplication::applicationFilePath()));
    if (!instance.tryBecomeFirst()) {
        // Another copy runs: it is told, and this one ends without a window.
        instance.announce(QApplication::arguments().mid(1));
        return 0;
    }

    TMainForm mainForm(&instance, TMainForm::FirstReadings::AfterFirstPaint);
    mainForm.show();
    ReportGeometryWhenStartedForTests(mainForm);
    // The user's Aldfaer shortcut can start Aldfaer through Morvane.
    if (QApplication::arguments().mid(1).contains(QStringLiteral("--start-aldfaer"))) {
        QTimer::singleShot(0, &mainForm, &TMainForm::StartAldfaer);
    }
    return QApplication::exec();
}

} // namespace morvane
