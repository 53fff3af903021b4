#include "rchart/plotraster.h"

#include <cstdlib>
#include <cstring>

void PlotRaster::resize(QSize size)
{
    if (size == m_image.size())
        return;
    m_background = QImage(size, QImage::Format_RGB32);
    m_image = QImage(size, QImage::Format_RGB32);
}

void PlotRaster::restart()
{
    if (m_image.isNull())
        return;
    std::memcpy(m_image.bits(), m_background.constBits(), std::size_t(m_image.sizeInBytes()));
}

// Bresenham's algorithm, stepping from a to b.
void PlotRaster::drawLine(QPoint a, QPoint b, QRgb color)
{
    const QRect bounds = m_image.rect();
    if (!bounds.contains(a) || !bounds.contains(b))
        return;
    auto* pixels = reinterpret_cast<QRgb*>(m_image.bits());
    const qsizetype stride = m_image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const int dx = std::abs(b.x() - a.x());
    const int dy = -std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1;
    const int sy = a.y() < b.y() ? 1 : -1;
    int x = a.x();
    int y = a.y();
    int err = dx + dy;
    for (;;) {
        pixels[y * stride + x] = color;
        if (x == b.x() && y == b.y())
            return;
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
