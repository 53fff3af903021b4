// RangeField: a text field for one whole number in an inclusive range. It
// takes any text, so that a value out of range is seen and named rather than
// silently clamped or swallowed by a validator; value() answers only what is
// in range, and problem() says what is accepted.
#pragma once

#include <QLineEdit>

#include <cstdint>
#include <optional>

class RangeField : public QLineEdit
{
    Q_OBJECT
public:
    // label names the field in problem(); value starts the field.
    RangeField(const QString& label, std::uint64_t low, std::uint64_t high, std::uint64_t value,
               QWidget* parent);

    // The number typed, when it is a whole number in low .. high.
    std::optional<std::uint64_t> value() const;
    // Empty when value() has one; else e.g. "K draws: a whole number 10 .. 100000".
    QString problem() const;

private:
    QString m_label;
    std::uint64_t m_low;
    std::uint64_t m_high;
};
