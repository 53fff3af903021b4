// ComboAccessible: the window list as assistive technology should read it.
// Qt's own combo box interface names the box after its current text on
// Linux (expecting a label beside it to say what it is for, which the fixed
// window has none of), so a screen reader would announce "None" rather than
// what the list chooses. This interface gives the accessible name set on the
// box as its name and the current text as its value, and offers the list to
// open as the box's action.
#pragma once

#include <QAccessibleWidget>

class QComboBox;

class ComboAccessible : public QAccessibleWidget
{
public:
    explicit ComboAccessible(QComboBox* box);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* box() const;
};

// Makes box read as above, in place of any interface Qt made for it before.
void readComboByName(QComboBox* box);
