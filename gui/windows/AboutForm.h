#pragma once

// The about window: the program's name, version and purpose on the first page, the tools it is
// built with on the second. Shown modally and made anew each time. It has no default and no cancel
// button: only "OK" closes it, Enter and Escape do not.

#include <QDialog>

#include <memory>

namespace Ui {
class TAboutForm;
}

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent);
    ~TAboutForm() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Every time the window becomes active: the texts again, and the first page.
    void FormActivate();
    void AlignRightButtons();
    // Hands a link to the system, owned by this window.
    void Open(const char* target);

    std::unique_ptr<Ui::TAboutForm> ui_;
};
