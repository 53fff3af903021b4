#include "frmfft/combobox.h"

#include <QLineEdit>
#include <QSignalBlocker>

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TComboBox::userChanged);
    connect(this, &QComboBox::activated, this, &TComboBox::userChanged);
}

void TComboBox::SetItemIndex(int index)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
}

void TComboBox::SetText(const QString& text)
{
    const QSignalBlocker blocker(this);
    setEditText(text);
}

void TComboBox::keyPressEvent(QKeyEvent* event)
{
    // The line edit reports an edit before the completion is applied, so a
    // key's change is announced only when the key has been handled completely.
    m_inKeyPress = true;
    m_changedByKey = false;
    QComboBox::keyPressEvent(event);
    m_inKeyPress = false;
    if (m_changedByKey) {
        selectMatchingItem();
        emit Change();
    }
}

void TComboBox::userChanged()
{
    if (m_inKeyPress) {
        m_changedByKey = true;
        return;
    }
    selectMatchingItem();
    emit Change();
}

void TComboBox::selectMatchingItem()
{
    const int match = findText(currentText(), Qt::MatchFixedString);
    if (match == currentIndex())
        return;
    // Selecting an item rewrites the text; the user's text, cursor and
    // completed part stay as they were.
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = int(edit->selectedText().size());
    const int cursor = edit->cursorPosition();
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(match);
        edit->setText(text);
    }
    if (selectionStart >= 0)
        edit->setSelection(selectionStart, selectionLength);
    else
        edit->setCursorPosition(cursor);
}
