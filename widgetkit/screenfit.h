// How the windows beside the main window fit a screen of any size: they
// open at a size they prefer, but never larger than the screen they open on
// can show with a frame and a title bar around them; and a page whose parts
// need more room than the window has scrolls instead of squeezing them.
#pragma once

#include <QSize>

class QScrollArea;
class QString;
class QWidget;

namespace screenfit {

// Share of the available screen (less its panels) a window may take, which
// leaves the window manager room for a frame and a title bar.
inline constexpr double kScreenShare = 0.9;

// preferred, bounded by kScreenShare of the available geometry of the screen
// window is on, and never below window's minimum size.
QSize openingSize(const QWidget& window, QSize preferred);

// A frameless scroll area named name, child of parent, that holds page at
// least at its own minimum size and otherwise as large as the area. It
// takes no focus itself: Tab goes through page's controls, each scrolled
// into sight.
QScrollArea* scrolling(QWidget* page, const QString& name, QWidget* parent);

} // namespace screenfit
