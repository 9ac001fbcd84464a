#pragma once

// A label for a path. A path longer than the label shows its start and its end with "…" between, and
// text() keeps the whole path for the code that reads it back.

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // What the label shows of its text at its present width and font.
    QString displayedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The rectangle QLabel draws its text in: the contents less the margin and the indent.
    QRect textRect() const;
};
