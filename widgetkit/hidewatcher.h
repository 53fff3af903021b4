// HideWatcher: tells a widget when the top-level view it sits in is closed
// (hidden by the program or the user), so that work belonging to the view
// stops with it. It watches whichever view holds the widget when the widget
// is shown, so a widget moved into another view follows it. Hiding by the
// window system (minimising) is not a close and is not reported; neither is
// hiding the widget alone (a tab switch).
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class HideWatcher : public QObject
{
    Q_OBJECT
public:
    // Watches widget's view from widget's first show on; widget parents it.
    explicit HideWatcher(QWidget& widget);

signals:
    void viewClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchView();

    QWidget& m_widget;
    QPointer<QWidget> m_watchedView;
};
