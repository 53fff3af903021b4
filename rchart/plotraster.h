// PlotRaster: the plot area's pixels. A background image (chart colour, grid
// and frame) is painted whenever those settings change; each paint copies it
// into the working image and rasterises the curve's lines straight into its
// pixels, so a paint allocates nothing and the same lines always give the
// same pixels.
//
// The images hold device pixels: the plot area's size times the ratio of
// device to widget pixels, rounded up, and they carry that ratio, so a
// QPainter on the background draws in widget pixels. A curve's pixel is a
// dot of one widget pixel (dot() device pixels a side) placed on the device
// grid, so a curve's edges follow device pixels while its width stays that
// of a widget pixel. At ratio 1 a dot is one pixel.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class PlotRaster
{
public:
    // size is in widget pixels; ratios below 1 or not finite count as 1. An
    // empty size leaves nothing to draw on.
    void resize(QSize size, qreal ratio = 1.0);
    // In device pixels.
    QSize size() const { return m_image.size(); }
    qreal ratio() const { return m_ratio; }
    int dot() const { return m_dot; }
    // Device pixels a dot's top-left corner may take so that the whole dot
    // lies on the image; the curve's coordinates span this rectangle.
    QRect dotArea() const;
    // Painted on by the owner; opaque (RGB32).
    QImage& background() { return m_background; }
    // Starts a frame: the working image becomes a copy of the background.
    void restart();
    // Aliased line of dots between device pixels a and b, both ends
    // included; a line with an end outside dotArea() is not drawn.
    void drawLine(QPoint a, QPoint b, QRgb color);
    const QImage& image() const { return m_image; }

private:
    template <class Plot> void walkLine(QPoint a, QPoint b, Plot&& plot) const;

    QImage m_background;
    QImage m_image;
    qreal m_ratio = 1.0;
    int m_dot = 1;
};
