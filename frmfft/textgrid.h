// TextGrid: a read-only grid of text cells that neither takes focus nor
// mouse input; the measurement panel shows its rows in two of them.
// Assistive technology reads it as a table (textgridaccessible.h), whose
// header cells are those cellLabels() names.
#pragma once

#include <QList>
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
    // Without a template until setColumnTemplate gives one, for the form's
    // description to create the grid in its place.
    explicit TextGrid(QWidget* parent = nullptr);
    TextGrid(const QList<QStringList>& columnTemplate, QWidget* parent);

    void setColumnTemplate(const QList<QStringList>& columnTemplate);

    // Which cells label others, for assistive technology; none by default.
    // - HeaderRowAndColumn: the first row heads the columns, and each further
    //   row's first cell heads its row.
    // - LabelValuePairs: in every row, each cell at an even column labels the
    //   cell after it ("Coherent gain", "0.543", ...).
    enum class CellLabels { None, HeaderRowAndColumn, LabelValuePairs };
    CellLabels cellLabels() const { return m_labels; }
    void setCellLabels(CellLabels labels) { m_labels = labels; }

    // Repaints only the cells that differ from those shown.
    void setRows(const QList<QStringList>& rows);
    const QList<QStringList>& rows() const { return m_rows; }
    // The most cells of a shown row.
    qsizetype columnCount() const;
    // The text of cell (row, column); empty where a row has no such cell.
    QString cellText(qsizetype row, qsizetype column) const;
    // Where cell (row, column) is painted, in the grid's pixels.
    QRect cellArea(qsizetype row, qsizetype column) const;
    // Pixels the shown cells need across and down.
    QSize contentSize() const;
    // Whether every cell but a row's last ends before the next column.
    bool cellsFitTheirColumns() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void announceRows(bool reshaped);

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
    CellLabels m_labels = CellLabels::None;
};
