/*
 * Keeps the radio buttons in a QButtonGroup with the item positions as ids, so the selection is
 * simply the group's checked id. Changes by the user and from code both arrive in buttonToggled,
 * where a flag set by SetItemIndex holds back Click.
 */
#include "frmfft/radiogroup.h"

#include <QRadioButton>

namespace {

// Room for the frame's title above the first button and for the frame below
// the last one.
constexpr int kTopMargin = 20;
constexpr int kBottomMargin = 2;
constexpr int kSideMargin = 8;

} // namespace

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent)
{
    connect(&m_buttons, &QButtonGroup::idToggled, this, &TRadioGroup::buttonToggled);
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (const QAbstractButton* b : m_buttons.buttons())
        items << b->text();
    return items;
}

void TRadioGroup::SetItems(const QStringList& items)
{
    qDeleteAll(m_buttons.buttons());
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        m_buttons.addButton(b, i);
        // A child added to a parent that is already visible stays hidden until shown.
        b->show();
    }
    setFocusProxy(m_buttons.button(0));
    arrangeButtons();
}

int TRadioGroup::ItemIndex() const
{
    return m_buttons.checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    m_settingFromCode = true;
    if (QAbstractButton* b = m_buttons.button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = m_buttons.checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // the moment.
        m_buttons.setExclusive(false);
        checked->setChecked(false);
        m_buttons.setExclusive(true);
    }
    m_settingFromCode = false;
}

void TRadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

void TRadioGroup::arrangeButtons()
{
    const QList<QAbstractButton*> buttons = m_buttons.buttons();
    if (buttons.isEmpty())
        return;
    // Whole pixels only: at height 122 three items get (122 - 20 - 2) / 3 = 33 each, with tops at
    // 20, 53 and 86, and one pixel is left over below.
    const int rowHeight = (height() - kTopMargin - kBottomMargin) / int(buttons.size());
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(kSideMargin, kTopMargin + i * rowHeight, width() - 2 * kSideMargin,
                                rowHeight);
}

void TRadioGroup::buttonToggled(int id, bool checked)
{
    // A move toggles the old button off and the new one on; skipping the first leaves one Click
    // per move.
    if (!checked)
        return;
    // Keyboard focus enters the group at the selected item.
    setFocusProxy(m_buttons.button(id));
    if (!m_settingFromCode)
        emit Click();
}
