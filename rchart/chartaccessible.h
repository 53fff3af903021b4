// ChartAccessible: what assistive technology learns of a TRChart. The chart
// reads as a chart named by its caption (unless the owner set an accessible
// name), described by its axis ranges and the owner's summary of the
// content, with the cursor read-out's text as its value while one is shown.
// The interface holds no state of its own: every text is asked of the chart
// when a client asks for it.
#pragma once

#include <QAccessibleWidget>

class TRChart;

class ChartAccessible : public QAccessibleWidget
{
public:
    explicit ChartAccessible(TRChart* chart);

    QString text(QAccessible::Text t) const override;

private:
    const TRChart* chart() const;
};

// Registered once by the first chart made; answers for TRChart only.
QAccessibleInterface* chartAccessibleFactory(const QString& className, QObject* object);
