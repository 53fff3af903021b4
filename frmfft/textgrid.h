// TextGrid: a read-only grid of text cells that neither takes focus nor
// mouse input; the measurement panel shows its rows in two of them.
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
