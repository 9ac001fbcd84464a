#pragma once

// The help window: three pages of Dutch documentation. Made once at start and hidden, never
// destroyed, when the user closes it; it opens on the page the user last chose. Its own position
// is kept in the settings file, section "WindowH", although the main window places it before
// every showing.

#include <QDialog>
#include <QPoint>

#include <memory>
#include <string>

namespace Ui {
class THelpForm;
}

class THelpForm : public QDialog {
    Q_OBJECT
public:
    // `configFile` is the settings file the position is read from and written to.
    explicit THelpForm(std::string configFile, QWidget* parent = nullptr);
    ~THelpForm() override;

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormDeactivate();
    void SnapToOtherWindows();

    std::unique_ptr<Ui::THelpForm> ui_;
    std::string configFile_;
    // Where the program itself last put the window, to tell the user's moves from ours.
    QPoint placedAt_;
};
