// A framed group of radio buttons in one column, built from a list of item
// texts. Its click event comes only when the selection moves to another item
// (by mouse or by the arrow keys), after the new item is selected.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const;
    // Replaces the buttons; no item is selected afterwards.
    void SetItems(const QStringList& items);

    // -1 when no item is selected.
    int ItemIndex() const;
    // Selects item index (none for an index out of range) without a click event.
    void SetItemIndex(int index);

    QAbstractButton* button(int index) const { return m_buttons.button(index); }

signals:
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeButtons();
    void buttonToggled(int id, bool checked);

    QButtonGroup m_buttons;
    bool m_settingFromCode = false;
};
