/*
 * Keeps a background and a working image of equal size and draws aliased lines into the working
 * one's memory. When resize() reallocates them their pixels are undefined, so the background must
 * be painted before restart() copies it. A frame needs restart() before drawLine(), as the copy
 * overwrites earlier lines.
 */
#include "rchart/plotraster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

void PlotRaster::resize(QSize size, qreal ratio)
{
    const qreal r = std::isfinite(ratio) && ratio > 1.0 ? ratio : 1.0;
    const QSize device(int(std::ceil(size.width() * r)), int(std::ceil(size.height() * r)));
    if (device == m_image.size() && r == m_ratio)
        return;
    m_ratio = r;
    // Rounded to whole pixels: ratio 1.25 gives a dot of 1, 1.5 gives 2.
    m_dot = std::max(1, int(std::lround(r)));
    m_background = QImage(device, QImage::Format_RGB32);
    m_image = QImage(device, QImage::Format_RGB32);
    m_background.setDevicePixelRatio(r);
    m_image.setDevicePixelRatio(r);
}

QRect PlotRaster::dotArea() const
{
    // For 300 pixels and a dot of 2, corners run from 0 to 298.
    return QRect(0, 0, m_image.width() - m_dot + 1, m_image.height() - m_dot + 1);
}

void PlotRaster::restart()
{
    if (m_image.isNull())
        return;
    std::memcpy(m_image.bits(), m_background.constBits(), std::size_t(m_image.sizeInBytes()));
}

// Bresenham's algorithm, stepping from a to b.
template <class Plot> void PlotRaster::walkLine(QPoint a, QPoint b, Plot&& plot) const
{
    const int dx = std::abs(b.x() - a.x());
    const int dy = -std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1;
    const int sy = a.y() < b.y() ? 1 : -1;
    int x = a.x();
    int y = a.y();
    int err = dx + dy;
    for (;;) {
        plot(x, y);
        if (x == b.x() && y == b.y())
            return;
        // Both tests share this value, so one step can be diagonal: (0,0) to (3,1) visits (1,0),
        // (2,1), (3,1).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void PlotRaster::drawLine(QPoint a, QPoint b, QRgb color)
{
    const QRect bounds = dotArea();
    // The writes below are unchecked; with both ends inside, so is every step between.
    if (!bounds.contains(a) || !bounds.contains(b))
        return;
    auto* pixels = reinterpret_cast<QRgb*>(m_image.bits());
    const qsizetype stride = m_image.bytesPerLine() / qsizetype(sizeof(QRgb));
    // The common ratio 1 keeps its one-store loop.
    if (m_dot == 1) {
        walkLine(a, b, [&](int x, int y) { pixels[y * stride + x] = color; });
        return;
    }
    const int dot = m_dot;
    walkLine(a, b, [&](int x, int y) {
        for (int row = y; row < y + dot; ++row)
            std::fill_n(pixels + row * stride + x, dot, color);
    });
}
