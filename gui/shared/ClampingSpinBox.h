#pragma once

// A date editor that takes any number typed and clamps it into its range, where QSpinBox would
// refuse a key that leaves the range ("45" in the day giving 4) or keep a too-small value as text
// only (a typed year 1850 that the value, and so the preview and the date applied, never saw).
// While typing, the text stays as typed and the value is already the clamped one; when editing
// ends the text shows the clamped value too.

#include <QSpinBox>

#include <algorithm>

class ClampingSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& input, int& /*pos*/) const override {
        const QString text = input.trimmed();
        if (text.isEmpty()) {
            return QValidator::Intermediate;
        }
        // Digits only (the ranges have no negative values); nine fit an int whatever is typed.
        const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
        if (text.size() > kMaxDigits || !std::all_of(text.begin(), text.end(), isDigit)) {
            return QValidator::Invalid;
        }
        return QValidator::Acceptable;
    }

    int valueFromText(const QString& text) const override {
        bool ok = false;
        const int typed = text.trimmed().toInt(&ok);
        return ok ? std::clamp(typed, minimum(), maximum()) : value();
    }

    // An emptied editor gets its value back rather than the minimum.
    void fixup(QString& input) const override {
        input = textFromValue(input.trimmed().isEmpty() ? value() : valueFromText(input));
    }

private:
    static constexpr qsizetype kMaxDigits = 9;
};
