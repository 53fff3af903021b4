#include "benchcore/readoutformat.h"

#include "benchcore/spectrallines.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace readout {

namespace {

constexpr int kDigits = 4;
// Fixed notation shows four significant digits for decimal exponents in
// -3 .. 3; beyond, it would need leading zeros or show false digits.
constexpr int kLowestFixedExponent = -3;
constexpr int kHighestFixedExponent = kDigits - 1;
constexpr const char* kFieldGap = "   ";

// The decimal exponent of v once rounded to four significant digits, which
// can be one above v's own (9.9996 rounds to 10.00).
int roundedExponent(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*e", kDigits - 1, v);
    const char* e = std::strchr(text, 'e');
    return e ? std::atoi(e + 1) : 0;
}

} // namespace

QString significant(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (v == 0.0)
        return QStringLiteral("0");
    const int exponent = roundedExponent(v);
    if (exponent < kLowestFixedExponent || exponent > kHighestFixedExponent)
        return QString::asprintf("%.*e", kDigits - 1, v);
    return QString::asprintf("%.*f", kDigits - 1 - exponent, v);
}

QString value(double v, bool onAxis)
{
    if (onAxis || !std::isfinite(v))
        return significant(v);
    return significant(v) + QStringLiteral(" (below log axis)");
}

QString inputText(double n, double x, bool onAxis)
{
    return QStringLiteral("n = %1%2x = %3")
        .arg(QString::number(n, 'g', 10), QLatin1String(kFieldGap), value(x, onAxis));
}

QString spectrumText(int line, double hertz, double v, bool onAxis)
{
    return QStringLiteral("line %1%2%3 Hz%2%4")
        .arg(QString::number(line), QLatin1String(kFieldGap), significant(hertz), value(v, onAxis));
}

int lineAt(double hertz, int N, double samplingInterval)
{
    return spectrallines::nearestLine(hertz, N, samplingInterval).value_or(0);
}

} // namespace readout
