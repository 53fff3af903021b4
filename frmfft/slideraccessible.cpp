#include "frmfft/slideraccessible.h"

#include "benchcore/benchsettings.h"

#include <QScrollBar>

SliderAccessible::SliderAccessible(QScrollBar* bar) : QAccessibleWidget(bar, QAccessible::Slider) {}

QScrollBar* SliderAccessible::bar() const
{
    return static_cast<QScrollBar*>(widget());
}

void* SliderAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString SliderAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return QString::number(sliderMeaning(bar()->value()));
    return QAccessibleWidget::text(t);
}

QVariant SliderAccessible::currentValue() const
{
    return sliderMeaning(bar()->value());
}

// sliderMeaning is its own inverse: the position for a value is its meaning.
void SliderAccessible::setCurrentValue(const QVariant& value)
{
    bar()->setValue(sliderMeaning(value.toInt()));
}

QVariant SliderAccessible::maximumValue() const
{
    return sliderMeaning(bar()->minimum());
}

QVariant SliderAccessible::minimumValue() const
{
    return sliderMeaning(bar()->maximum());
}

QVariant SliderAccessible::minimumStepSize() const
{
    return bar()->singleStep();
}

// Qt's own scroll bar interface comes from a factory consulted before any
// the program installs, so this one is registered for the bar directly: Qt
// looks an object up among registered interfaces first, and deletes this one
// with the bar.
void readSliderByMeaning(QScrollBar* bar)
{
    QAccessible::registerAccessibleInterface(new SliderAccessible(bar));
}
