#pragma once

// A combo box that says when its list is about to drop down, so the list can be widened to fit.

#include <QComboBox>

class TreeComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override {
        emit aboutToShowPopup();
        QComboBox::showPopup();
    }

signals:
    void aboutToShowPopup();
};
