/*
 * Limits a window's preferred size to a share of its screen, without going below its minimum size
 * hint.
 */
#include "compare/screenfit.h"

#include <QScreen>
#include <QWidget>

namespace screenfit {

QSize openingSize(const QWidget& window, QSize preferred)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return preferred;
    const QSize available = screen->availableGeometry().size();
    const QSize room(int(available.width() * kScreenShare), int(available.height() * kScreenShare));
    // The minimum comes last, so it wins over a smaller room.
    return preferred.boundedTo(room).expandedTo(window.minimumSizeHint());
}

} // namespace screenfit
