/*
 * Picks an opening size from the screen the window is on and wraps a page in a scroll area, two
 * independent helpers with no shared state.
 */
#include "widgetkit/screenfit.h"

#include <QScreen>
#include <QScrollArea>
#include <QWidget>

namespace screenfit {

QSize openingSize(const QWidget& window, QSize preferred)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return preferred;
    const QSize available = screen->availableGeometry().size();
    const QSize room(int(available.width() * kScreenShare), int(available.height() * kScreenShare));
    // The minimum is applied last, so it wins: of 1000 available pixels room takes 900, yet a
    // minimum hint of 950 gives 950.
    return preferred.boundedTo(room).expandedTo(window.minimumSizeHint());
}

QScrollArea* scrolling(QWidget* page, const QString& name, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

} // namespace screenfit
