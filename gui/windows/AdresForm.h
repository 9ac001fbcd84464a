#pragma once

// The addresses window: buttons that open the program's home page, Aldfaer's site, the tools' home
// pages and a new mail about Morvane. Made once at start, shown beside the main window without
// modality and hidden by its "OK" only: Enter and Escape do not close it.

#include <QWidget>

#include <memory>

namespace Ui {
class TAdresForm;
}

class TAdresForm : public QWidget {
    Q_OBJECT
public:
    explicit TAdresForm(QWidget* parent);
    ~TAdresForm() override;

private:
    void Open(const char* target);

    std::unique_ptr<Ui::TAdresForm> ui_;
};
