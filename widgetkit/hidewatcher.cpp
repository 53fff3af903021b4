/*
 * One event filter serves two objects: showing the widget moves the watch to its current window,
 * and hiding that window emits viewClosed.
 */
#include "widgetkit/hidewatcher.h"

#include <QEvent>
#include <QWidget>

HideWatcher::HideWatcher(QWidget& widget) : QObject(&widget), m_widget(widget)
{
    widget.installEventFilter(this);
}

void HideWatcher::watchView()
{
    QWidget* view = m_widget.window();
    if (view == m_watchedView)
        return;
    // The pointer clears itself when the old view is destroyed, leaving no filter to remove.
    if (m_watchedView)
        m_watchedView->removeEventFilter(this);
    m_watchedView = view;
    view->installEventFilter(this);
}

bool HideWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_widget && event->type() == QEvent::Show)
        watchView();
    // A spontaneous hide is the window system's (minimising): work goes on.
    if (watched == m_watchedView && event->type() == QEvent::Hide && !event->spontaneous())
        emit viewClosed();
    return QObject::eventFilter(watched, event);
}
