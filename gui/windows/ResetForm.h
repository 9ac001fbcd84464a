#pragma once

// Offered when a tree's file date could not be changed: clears the read-only attribute of the tree
// selected at the moment of the click, so that a next try can succeed. Made once and hidden, not
// destroyed, by "OK" or the close box.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class TResetForm;
}

class TResetForm : public QWidget {
    Q_OBJECT
public:
    // `selectedTree` gives the path of the selected tree; it is asked at every click.
    explicit TResetForm(std::function<std::string()> selectedTree, QWidget* parent = nullptr);
    ~TResetForm() override;

private:
    void btnResetReadOnlyClick();

    std::unique_ptr<Ui::TResetForm> ui_;
    std::function<std::string()> selectedTree_;
};
