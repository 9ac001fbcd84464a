#pragma once

// The decorative arrow between the time display and "Zet datum terug": a straight line across the
// widget's middle with an arrow head at its first (left) end.

#include <QColor>
#include <QWidget>

class ShapeLine : public QWidget {
    Q_OBJECT
public:
    explicit ShapeLine(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& c);
    int lineWidth() const { return lineWidth_; }
    void setLineWidth(int w);
    // Length of the arrow head in pixels.
    int arrowFactor() const { return arrowFactor_; }
    void setArrowFactor(int f);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_{255, 106, 106};
    int lineWidth_ = 2;
    int arrowFactor_ = 10;
};
