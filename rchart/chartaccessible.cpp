/*
 * Answers an accessibility client's text queries, where a name or description set on the widget
 * wins over the chart's own.
 */
#include "rchart/chartaccessible.h"

#include "rchart/rchart.h"

ChartAccessible::ChartAccessible(TRChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

const TRChart* ChartAccessible::chart() const
{
    // The cast needs no check because the constructor takes only a TRChart.
    return static_cast<const TRChart*>(widget());
}

QString ChartAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return widget()->accessibleName().isEmpty() ? chart()->Caption().trimmed()
                                                    : widget()->accessibleName();
    case QAccessible::Description:
        return widget()->accessibleDescription().isEmpty() ? chart()->AccessibleDescription()
                                                           : widget()->accessibleDescription();
    case QAccessible::Value:
        return chart()->CursorText();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessibleInterface* chartAccessibleFactory(const QString& className, QObject* object)
{
    // Qt also asks with the names of base classes, so a subclass of TRChart can still be matched
    // here.
    if (className != QLatin1String("TRChart") || !object || !object->isWidgetType())
        return nullptr;
    return new ChartAccessible(static_cast<TRChart*>(object));
}
