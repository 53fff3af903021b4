// Pixels of a chart as the tests read them: painted at a device pixel ratio,
// as the window system holds them, and as the chart's contract says they
// must be (texts drawn where the contract places them).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <string>

class QWidget;

namespace chartpixels {

// The frame of the plot area, in widget pixels, of a chart of the size and
// margins the tests give their charts: its left, right, top and bottom edges.
inline constexpr int kLeft = 60;
inline constexpr int kRight = 420;
inline constexpr int kTop = 20;
inline constexpr int kBottom = 199;

// The widget painted through its own paintEvent() into an image of size() *
// ratio device pixels that carries the ratio; RGB32.
QImage renderAt(QWidget& widget, qreal ratio);

// The pixels a shown top-level widget's paints have put into its window's
// backing store so far, as the screen shows them; RGB32, null without one.
// Unlike grab(), this does not paint: it shows whether a paint happened.
QImage screenPixels(QWidget& widget);

// "" for equal images, else the first differing pixel and both colours.
std::string firstDifference(const QImage& a, const QImage& b);

// A text laid out as the chart lays out its captions, labels and read-out
// (QStaticText, plain text): its size rounded up to whole pixels, and base
// with the text drawn at the given top-left corner in widget pixels.
QSize textSize(const QString& text, const QFont& font);
QImage withText(const QImage& base, QPoint corner, const QString& text, const QFont& font,
                QColor color);

} // namespace chartpixels
