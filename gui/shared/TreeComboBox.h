#pragma once

// The tree list's combo box. It says when its list is about to drop down, so the list's width can be
// worked out (the drop-down rule), and then drops the list down exactly that wide, 16 rows high at
// most, scrolling the rest, as a Windows combo box does.

#include <QComboBox>

class TreeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TreeComboBox(QWidget* parent = nullptr);

    // The width of the dropped-down list in pixels; 0 leaves it to Qt.
    void setDroppedWidth(int width) { droppedWidth_ = width; }
    int droppedWidth() const { return droppedWidth_; }

    void showPopup() override;

signals:
    void aboutToShowPopup();

private:
    int droppedWidth_ = 0;
};
