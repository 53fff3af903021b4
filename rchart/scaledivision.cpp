#include "rchart/scaledivision.h"

#include <algorithm>
#include <cmath>

namespace {

// Tolerance, relative to one step, for a tick lying exactly on a range end.
constexpr double kEdgeTolerance = 1e-9;
// Bounds the search for a step; far more than any range of doubles needs.
constexpr int kMaxStepSearch = 400;
// Bounds the ticks of one kind, so that no range can make a division huge.
constexpr double kMaxTicks = 1000.0;
// Series index of 1000 decades, more than doubles span: the widest log step.
constexpr int kMaxDecadeIndex = 9;

// A step of the 1-2-5 series: mantissa * 10^exponent. Index n runs through
// the series, n = 0 being 1, n = 1 being 2, n = 2 being 5, n = 3 being 10.
struct NiceStep
{
    int mantissa;
    int exponent;

    static NiceStep fromIndex(int n)
    {
        static constexpr int kMantissas[] = {1, 2, 5};
        const int e = n >= 0 ? n / 3 : -((-n + 2) / 3);
        return {kMantissas[n - 3 * e], e};
    }
    // k steps, formed so that decimal multiples stay as exact as a double allows.
    double times(double k) const
    {
        return exponent >= 0 ? k * mantissa * std::pow(10.0, exponent)
                             : k * mantissa / std::pow(10.0, -exponent);
    }
    double value() const { return times(1.0); }
};

// The smallest series index whose step is at least target (> 0).
int indexAtLeast(double target)
{
    int n = 3 * int(std::floor(std::log10(target))) - 3;
    while (NiceStep::fromIndex(n).value() < target * (1.0 - kEdgeTolerance))
        ++n;
    return n;
}

double firstMultiple(double low, double step)
{
    return std::ceil(low / step - kEdgeTolerance);
}

double lastMultiple(double high, double step)
{
    return std::floor(high / step + kEdgeTolerance);
}

double countMultiples(double low, double high, double step)
{
    return lastMultiple(high, step) - firstMultiple(low, step) + 1.0;
}

// Multiples k of a step with first <= k <= last, at most kMaxTicks of them.
int boundedCount(double first, double last)
{
    const double n = last - first + 1.0;
    return n > 0.0 ? int(std::min(n, kMaxTicks)) : 0;
}

bool isValid(const ScaleDivision::Params& p)
{
    return std::isfinite(p.low) && std::isfinite(p.high) && std::isfinite(p.high - p.low) &&
           p.high > p.low && (!p.logarithmic || p.low > 0.0);
}

// The series index of the step: the finest that keeps ticks minGapPx apart,
// then finer until at least minTicks multiples lie in [low, high].
int chooseStep(double low, double high, const ScaleDivision::Params& p, int smallest)
{
    const double span = high - low;
    const bool byPixels = p.lengthPx > 0.0 && p.minGapPx > 0.0;
    const double byGap = byPixels ? p.minGapPx * span / p.lengthPx : span;
    const double target = std::isfinite(byGap) && byGap > 0.0 ? byGap : span;
    int n = std::max(indexAtLeast(target), smallest);
    for (int i = 0; i < kMaxStepSearch && n > smallest; ++i, --n) {
        if (countMultiples(low, high, NiceStep::fromIndex(n).value()) >= p.minTicks)
            break;
    }
    return n;
}

QString stripZeros(QString s)
{
    if (!s.contains(QLatin1Char('.')))
        return s;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// autoDecimals: the decimals a value needs to show the step it belongs to.
QString formatLabel(double v, int autoDecimals, int decPlaces)
{
    const int decimals = decPlaces >= 0 ? decPlaces : autoDecimals;
    const QString s = QString::number(v, 'f', decimals);
    return decPlaces == -2 ? stripZeros(s) : s;
}

// Digits of a fixed-point label from its first non-zero one, trailing zeros
// after the point not counted.
int significantDigits(const QString& label)
{
    QString digits = label;
    if (digits.contains(QLatin1Char('.'))) {
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
    }
    digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
        ++lead;
    return int(digits.size() - lead);
}

// A fixed-point label beyond these would print digits the double does not
// hold, or be too wide to sit beside an axis.
constexpr int kMaxFixedDigits = 15;
constexpr qsizetype kMaxFixedLength = 16;

bool fitsFixedPoint(const QString& label)
{
    return label.size() <= kMaxFixedLength && significantDigits(label) <= kMaxFixedDigits;
}

// Scientific form: DecPlaces decimals when given, otherwise 15 significant
// digits without trailing zeros (ticks formed as k * 10^e may lie a rounding
// step off the decimal they stand for); zero stays "0".
QString exponentLabel(double v, int decPlaces)
{
    if (v == 0.0)
        return QStringLiteral("0");
    if (decPlaces >= 0)
        return QString::number(v, 'e', decPlaces);
    QString s = QString::number(v, 'e', kMaxFixedDigits - 1);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    return stripZeros(s.left(e)) + s.mid(e);
}

} // namespace

ScaleDivision ScaleDivision::compute(const Params& p)
{
    ScaleDivision d;
    if (!isValid(p))
        return d;
    if (p.logarithmic)
        d.computeLogarithmic(p);
    if (d.m_major.size() < p.minTicks)
        d.computeLinear(p);
    d.useExponentsWhereFixedFails(p);
    return d;
}

// One form for all labels of an axis: scientific as soon as one label does
// not fit in fixed point.
void ScaleDivision::useExponentsWhereFixedFails(const Params& p)
{
    if (std::all_of(m_labels.cbegin(), m_labels.cend(), fitsFixedPoint))
        return;
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        m_labels[i] = exponentLabel(m_major[i], p.decPlaces);
}

void ScaleDivision::computeLinear(const Params& p)
{
    m_major.clear();
    m_minor.clear();
    m_labels.clear();
    const NiceStep step = NiceStep::fromIndex(chooseStep(p.low, p.high, p, -kMaxStepSearch));
    const double first = firstMultiple(p.low, step.value());
    const int count = boundedCount(first, lastMultiple(p.high, step.value()));
    const int decimals = std::max(0, -step.exponent);
    for (int i = 0; i < count; ++i) {
        const double k = first + i;
        appendMajor(k == 0.0 ? 0.0 : step.times(k), decimals, p);
    }
    if (p.minorTicks)
        appendLinearMinor(step.value(), step.mantissa == 2 ? 4 : 5, p);
}

// Short ticks split each major step into parts.
void ScaleDivision::appendLinearMinor(double step, int parts, const Params& p)
{
    const double minor = step / parts;
    const double first = firstMultiple(p.low, minor);
    const int count = boundedCount(first, lastMultiple(p.high, minor));
    for (int i = 0; i < count; ++i) {
        const double k = first + i;
        const double v = k * minor;
        const bool fresh = m_minor.isEmpty() || v > m_minor.last();
        if (std::fmod(k, parts) != 0.0 && v >= p.low && v <= p.high && fresh)
            m_minor.append(v);
    }
}

void ScaleDivision::computeLogarithmic(const Params& p)
{
    const double lo = std::log10(p.low);
    const double hi = std::log10(p.high);
    // Too narrow for the logarithms to differ: linear ticks serve instead.
    if (!(hi > lo))
        return;
    const NiceStep step = NiceStep::fromIndex(std::min(chooseStep(lo, hi, p, 0), kMaxDecadeIndex));
    const int decades = step.mantissa * int(std::lround(std::pow(10.0, step.exponent)));
    const double first = firstMultiple(lo, decades);
    const int count = boundedCount(first, lastMultiple(hi, decades));
    for (int i = 0; i < count; ++i) {
        const int e = (int(first) + i) * decades;
        appendMajor(std::pow(10.0, e), std::max(0, -e), p);
    }
    if (p.minorTicks)
        appendLogMinor(lo, hi, decades, p);
}

// Short ticks at 2..9 times each decade when every decade is labelled,
// otherwise at the decades between labelled ones.
void ScaleDivision::appendLogMinor(double lo, double hi, int decades, const Params& p)
{
    const double first = std::floor(lo);
    const int count = boundedCount(first, std::ceil(hi));
    const int to = decades == 1 ? 9 : 1;
    for (int i = 0; i < count; ++i) {
        const double e = first + i;
        const double decade = std::pow(10.0, e);
        const int from = (decades == 1 || std::fmod(e, decades) == 0.0) ? 2 : 1;
        for (int m = from; m <= to; ++m) {
            const double v = m * decade;
            if (v >= p.low && v <= p.high)
                m_minor.append(v);
        }
    }
}

// A tick that rounding has put just beyond an end is drawn at the end; one
// that rounding has made equal to the one before (steps finer than the
// doubles of the range) is left out.
void ScaleDivision::appendMajor(double v, int autoDecimals, const Params& p)
{
    v = std::clamp(v, p.low, p.high);
    if (!m_major.isEmpty() && !(v > m_major.last()))
        return;
    m_major.append(v);
    if (p.labels)
        m_labels.append(formatLabel(v, autoDecimals, p.decPlaces));
}
