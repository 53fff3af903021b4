// SliderAccessible: a window slider as assistive technology should read it.
// The bars run backwards (top = most), so the position Qt would report is
// not what the bar sets; this interface reports and accepts the meaning
// (benchcore/benchsettings.h sliderMeaning) instead, as a slider from 0 to
// the largest meaning.
#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class QScrollBar;

class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit SliderAccessible(QScrollBar* bar);

    void* interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    // Moves the bar to the position standing for value (clamped), as a user
    // would: the bar reports the change as usual.
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    QScrollBar* bar() const;
};

// Makes bar read through sliderMeaning for assistive technology, in place of
// any interface Qt made for it before.
void readSliderByMeaning(QScrollBar* bar);
