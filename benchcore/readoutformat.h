// Texts of the charts' cursor read-outs. Pure: numbers in, text out; the form
// hands them the marked item's values.
#pragma once

#include <QString>

namespace readout {

// Four significant digits: fixed notation for magnitudes from 0.001 to below
// 10000 (after rounding), so every digit shown is significant; scientific
// outside ("2.345e-05", "1.235e+04"). Zero is "0", NaN "NaN", the infinities
// "inf" and "-inf".
QString significant(double v);

// A chart value; one the axis cannot show although it is a number (at or
// below 0 on a logarithmic axis) is named so: "0 (below log axis)".
QString value(double v, bool onAxis);

// Input chart: "n = 163   x = 12.35" for sample n of value x.
QString inputText(double n, double x, bool onAxis);

// Spectrum chart: "line 163   79.59 Hz   9.984".
QString spectrumText(int line, double hertz, double v, bool onAxis);

// The spectral line whose frequency is nearest to hertz for an N-point
// transform sampled every samplingInterval seconds (spectrallines::nearestLine);
// 0, a line the read-out can show, when there is none.
int lineAt(double hertz, int N, double samplingInterval);

} // namespace readout
