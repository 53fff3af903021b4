// An editable drop-down list with inline completion.
//
// ItemIndex is the list's selection: the item the user chose, or the item
// that the text typed by the user matches (case-insensitively, as the
// completion does) or was completed to; -1 for any other text. Setting the
// text from code leaves the selection alone and raises nothing.
//
// The change event comes once per user action, after the completion has been
// applied: once per keystroke that edits the text or moves the selection, and
// once per item chosen from the list.
#pragma once

#include <QComboBox>

class TComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TComboBox(QWidget* parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    // Selects the item and shows its text; -1 selects none and clears the text.
    void SetItemIndex(int index);
    QString Text() const { return currentText(); }
    void SetText(const QString& text);

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void userChanged();
    void selectMatchingItem();

    bool m_inKeyPress = false;
    bool m_changedByKey = false;
};
