/*
 * A line edit that gives a number only when its whole text, outer spaces aside, is one within the
 * inclusive bounds.
 */
#include "widgetkit/rangefield.h"

#include <charconv>

RangeField::RangeField(const QString& label, std::uint64_t low, std::uint64_t high,
                       std::uint64_t value, QWidget* parent)
    : QLineEdit(QString::number(value), parent), m_label(label), m_low(low), m_high(high)
{
    setToolTip(QStringLiteral("%1 .. %2").arg(low).arg(high));
    setAccessibleName(label);
}

std::optional<std::uint64_t> RangeField::value() const
{
    const std::string digits = text().trimmed().toStdString();
    std::uint64_t number = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, number);
    // Parsing stops at the first non-digit, so "12a" leaves ptr short of end; a number too large
    // for 64 bits sets ec.
    if (digits.empty() || ec != std::errc() || ptr != end || number < m_low || number > m_high)
        return std::nullopt;
    return number;
}

QString RangeField::problem() const
{
    if (value())
        return {};
    return QStringLiteral("%1: a whole number %2 .. %3").arg(m_label).arg(m_low).arg(m_high);
}
