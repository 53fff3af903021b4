// The comparison table: one row per listed window, one column per figure of
// merit and two per component of the test signal (the error of its line and
// of its amplitude on the main window's last samples) or, with tone columns,
// two per listed tone: its errors when the tones are the signal's truth, or
// where and how large each window read it when they are only a recording's
// tones found (no truth, so no best mark).
//
// Display text is formatted here; Qt::UserRole holds each cell's number for
// sorting (a cell without one sorts as +infinity, after every number), and
// the plain text without the best-of-column mark (PlainTextRole) is what the
// table copies. Signed numbers read as panelformat::signedFixed prints them;
// figures are records::kFigureFields, components named as the panel names
// them.
// Non-finite numbers read "not measurable", never "nan".
#pragma once

#include "estimation/signalcomparison.h"
#include "fourier/windowfigures.h"

#include <QAbstractTableModel>

#include <array>
#include <optional>
#include <vector>

class ComparisonModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Marks the smallest |error| of a column of estimates.
    static inline const QString kBestMark = QStringLiteral("\u2605 ");
    static inline const QString kNotMeasurable = QStringLiteral("not measurable");
    // A cell's text as copied: as shown, without the best mark.
    static constexpr int PlainTextRole = Qt::UserRole + 1;

    struct Row
    {
        QString name;
        std::optional<fourier::WindowFigures> figures;
        WindowErrors errors;
        // With tone columns: one per tone, in the columns' order.
        std::vector<ToneReading> tones = {};
    };

    // The signal columns of a list of tones instead of the test signal's.
    struct ToneColumns
    {
        // One per tone, as its headers name it.
        std::vector<QString> names;
        // Whether the tones are the signal's truth (errors, best marked) or
        // estimates themselves (each window's reading: frequency, amplitude).
        bool truthKnown = true;
        double hertzPerLine = 1;
    };

    explicit ComparisonModel(QObject* parent);

    // Replaces the rows; keeps the views' sorting and selection when the
    // count is unchanged, and then takes the figures to be the same.
    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return m_rows; }
    // The signal's components the error columns are headed by (at first
    // those of harmonic 0); a change is announced as a header change.
    void setComponents(const std::array<testsignal::Component, 3>& components);
    // Tone columns instead of the components' (empty: the components'); a
    // change of their count resets the model.
    void setToneColumns(std::optional<ToneColumns> columns);
    const std::optional<ToneColumns>& toneColumns() const { return m_toneColumns; }

    // Column of the window's name, then the figures, then the signal's.
    int figureColumnCount() const;
    int firstSignalColumn() const { return 1 + figureColumnCount(); }
    int signalColumnCount() const;

    // A cell's text as copied: as shown, without the best mark.
    QString plainText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Cell
    {
        QString text;
        // Sort key: the number shown, or nothing when text is not a number.
        std::optional<double> value;
    };
    Cell cell(int row, int column) const;
    Cell signalCell(const Row& row, int column) const;
    Cell toneCell(const Row& row, int column) const;
    bool isBest(int row, int column) const;
    void findBest();
    void announceSignalCells();

    std::vector<Row> m_rows;
    std::array<testsignal::Component, 3> m_components;
    std::optional<ToneColumns> m_toneColumns;
    // Per signal column, the row with the smallest |error|; -1 for none.
    std::vector<int> m_best;
};
