// Where an axis gets its ticks and what their labels read.
//
// Major ticks on a linear axis are multiples of a 1-2-5 step; on a
// logarithmic axis they are powers of ten whose exponents are multiples of a
// 1-2-5 step of decades. The step is the finest one that keeps major ticks at
// least minGapPx pixels apart along an axis of lengthPx pixels, made finer
// again until at least minTicks major ticks lie within the range.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ScaleDivision
{
public:
    struct Params
    {
        double low = 0.0;
        double high = 1.0;
        bool logarithmic = false;
        int minTicks = 3;
        // -2: decimals chosen from the step, trailing zeros dropped;
        // -1: decimals chosen from the step, kept; 0 and above: that many.
        int decPlaces = -2;
        bool labels = true;
        bool minorTicks = false;
        double lengthPx = 0.0; // 0 or less: spacing is not limited by pixels
        double minGapPx = 0.0;
    };

    ScaleDivision() = default;
    // Expects low < high, and low > 0 when logarithmic (TRScale guarantees both).
    static ScaleDivision compute(const Params& p);

    // Values in data units, ascending, distinct, all within [low, high];
    // fewer than minTicks when the range holds no more distinct doubles.
    const QList<double>& majorTicks() const { return m_major; }
    const QList<double>& minorTicks() const { return m_minor; }
    // One per major tick, or none when labels are switched off. Fixed point,
    // or scientific (2e+29) for the whole axis when a fixed-point label would
    // exceed 16 characters or 15 significant digits.
    const QStringList& labels() const { return m_labels; }

private:
    void computeLinear(const Params& p);
    void appendLinearMinor(double step, int parts, const Params& p);
    void computeLogarithmic(const Params& p);
    void appendLogMinor(double lo, double hi, int decades, const Params& p);
    void appendMajor(double v, int autoDecimals, const Params& p);
    void useExponentsWhereFixedFails(const Params& p);

    QList<double> m_major;
    QList<double> m_minor;
    QStringList m_labels;
};
