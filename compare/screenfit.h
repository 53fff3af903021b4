// How the windows beside the main window open on a screen of any size: at a
// size they prefer, but never larger than the screen they open on can show
// with a frame and a title bar around them.
#pragma once

#include <QSize>

class QWidget;

namespace screenfit {

// Share of the available screen (less its panels) a window may take, which
// leaves the window manager room for a frame and a title bar.
inline constexpr double kScreenShare = 0.9;

// preferred, bounded by kScreenShare of the available geometry of the screen
// window is on, and never below window's minimum size.
QSize openingSize(const QWidget& window, QSize preferred);

} // namespace screenfit
