#pragma once

// The decorative arrow between the time display and "Zet datum terug": a straight line across the
// widget's middle with an arrow head at its first (left) end.

#include <QColor>
#include <QWidget>

class ShapeLine : public QWidget {
    Q_OBJECT
public:
    explicit ShapeLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The time display's colour; the head is as long as the arrow factor in pixels.
    static constexpr QColor kColor{255, 106, 106};
    static constexpr int kLineWidth = 2;
    static constexpr int kArrowFactor = 10;
};
