// The measurement panel's text, worked out without widgets: the rows of the
// window's figures and of the component table, and the template rows that
// hold the widest text each column is meant to show, from which the grids
// lay out their columns.
#pragma once

#include "estimation/measurement.h"

#include <QList>
#include <QStringList>

namespace panelformat {

// "Window" and its name (with "(no weighting)" after the name for no
// window), and "Estimator" with its title when the first estimator is not
// the default ratio; then two rows of figures, or one row saying there are
// none.
QList<QStringList> figureRows(const Measurement& measurement);

// The header, then one row per component of the N-point spectrum: its name
// and truth, then the estimate and its errors, or why there is none.
QList<QStringList> tableRows(const Measurement& measurement, int N);

// Estimator e of the measurement by its name, with " (uncorrected)" where
// its published form has no correction for the window.
QString estimatorTitle(const Measurement& measurement, std::size_t e);

// A component as the panel names it: its wave and step, e.g. "sin 0.075i".
QString componentName(const testsignal::Component& component);

// value with decimals places and an explicit sign, so errors read as
// deviations; a value that prints as zero is "+0.000", whatever its sign.
QString signedFixed(double value, int decimals);

const QList<QStringList>& figuresTemplate();
const QList<QStringList>& tableTemplate();

} // namespace panelformat
