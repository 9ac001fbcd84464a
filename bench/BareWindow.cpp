// The yardstick for Morvane's start and exit: a bare Qt Widgets main window of the same size with a
// menu bar, and nothing else. What Morvane costs beyond this is its own.

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    for (const char* title : {"Bestand", "Beeld", "Stambomen", "Help"}) {
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    }
    window.setCentralWidget(new QWidget);
    // Morvane's client area at 96 dpi.
    window.centralWidget()->setFixedSize(422, 413);
    window.show();
    return QApplication::exec();
}
