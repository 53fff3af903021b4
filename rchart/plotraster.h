// PlotRaster: the plot area's pixels. A background image (chart colour, grid
// and frame) is painted whenever those settings change; each paint copies it
// into the working image and rasterises the curve's lines straight into its
// pixels, so a paint allocates nothing and the same lines always give the
// same pixels.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

class PlotRaster
{
public:
    // Both images get the size; an empty size leaves nothing to draw on.
    void resize(QSize size);
    QSize size() const { return m_image.size(); }
    // Painted on by the owner; opaque (RGB32).
    QImage& background() { return m_background; }
    // Starts a frame: the working image becomes a copy of the background.
    void restart();
    // One-pixel aliased line including both ends; a line with an end outside
    // the image is not drawn.
    void drawLine(QPoint a, QPoint b, QRgb color);
    const QImage& image() const { return m_image; }

private:
    QImage m_background;
    QImage m_image;
};
