// The measurement panel: the applied window's figures of merit above the
// window's title, and below it a table of the test signal's components, each
// with its truth, the spectrum's estimate and the error of the estimate.
//
// It lives in the window's free area right of the sliders, in two text grids
// that leave the title label uncovered; neither takes focus nor mouse input.
// refresh() is called once at the end of every cycle and only reads the
// engine.
#pragma once

#include "analysis/benchsettings.h"
#include "analysis/measurement.h"

#include <QObject>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

// A read-only grid of text cells in rows. The columns are laid out from
// template rows holding the widest text each column is meant to show (a
// row's last cell excepted, which may run on), once and again when the font
// changes, so new cells cost no text measuring.
class TextGrid : public QWidget
{
    Q_OBJECT
public:
    TextGrid(const QList<QStringList>& columnTemplate, QWidget* parent);

    // Repaints only the cells that differ from those shown.
    void setRows(const QList<QStringList>& rows);
    const QList<QStringList>& rows() const { return m_rows; }
    // Pixels the shown cells need across and down.
    QSize contentSize() const;
    // Whether every cell but a row's last ends before the next column.
    bool cellsFitTheirColumns() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int rowHeight() const;
    // Where cell (r, c) is painted: from its column to the next one (the last
    // column of a row to the widget's right edge).
    QRect cellRect(qsizetype r, qsizetype c, qsizetype cells) const;
    void layOutColumns();

    QList<QStringList> m_template;
    QList<QStringList> m_rows;
    // The cells laid out for painting; a cell keeps its layout while its
    // text stays the same, so a cycle lays out only the numbers that moved.
    QList<QList<QStaticText>> m_texts;
    QList<int> m_columnX;
};

class MeasurementPanel : public QObject
{
    Q_OBJECT
public:
    // Places its two grids on window, which owns them (and the panel).
    explicit MeasurementPanel(QWidget* window);

    // Shows the window selected in the window list and the estimates for
    // fft's spectrum of the test signal with the settings' harmonic, which
    // the cycle has just transformed.
    void refresh(const TFastFourier& fft, const BenchSettings& settings);

    TextGrid* figures() const { return m_figures; }
    TextGrid* table() const { return m_table; }

    // Where the grids sit: above and below the title label.
    static const QRect kFiguresArea;
    static const QRect kTableArea;

private:
    Measurement m_measurement;
    TextGrid* m_figures;
    TextGrid* m_table;
};
