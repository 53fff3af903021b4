/*
 * Produces and compares the images the chart tests check. One image comes from painting the widget
 * afresh, one from reading its window's backing store without painting, and one from drawing
 * expected text over a base image. All three are returned as RGB32, so they can be compared pixel
 * by pixel.
 */
#include "tests/rchart/chartpixels.h"

#include <QBackingStore>
#include <QPainter>
#include <QPixmap>
#include <QStaticText>
#include <QWidget>

#include <cmath>

namespace chartpixels {

QImage renderAt(QWidget& widget, qreal ratio)
{
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Pixels the widget leaves unpainted stay magenta instead of holding undefined memory.
    image.fill(Qt::magenta);
    // Empty flags turn off the default window background and child drawing, leaving only what
    // paintEvent() draws.
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image.convertToFormat(QImage::Format_RGB32);
}

// A raster backing store paints into an image, at the screen's ratio; the
// high-DPI wrapper Qt puts around it is an image sharing those pixels.
QImage screenPixels(QWidget& widget)
{
    QBackingStore* store = widget.backingStore();
    // The device type check is what makes the cast below valid; other devices give a null image.
    if (!store || !store->paintDevice() || store->paintDevice()->devType() != QInternal::Image)
        return {};
    const auto* image = static_cast<const QImage*>(store->paintDevice());
    // copy() takes device pixels: 441 x 240 at ratio 2 reads 882 x 480.
    return image->copy(QRect(QPoint(), widget.size() * widget.devicePixelRatioF()))
        .convertToFormat(QImage::Format_RGB32);
}

std::string firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel %1,%2: %3 vs %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16)
                    .toStdString();
        }
    }
    return "";
}

namespace {

QStaticText prepared(const QString& text, const QFont& font)
{
    QStaticText staticText(text);
    staticText.setTextFormat(Qt::PlainText);
    // Text measured and drawn must share this layout, or textSize() would not match withText().
    staticText.prepare(QTransform(), font);
    return staticText;
}

} // namespace

QSize textSize(const QString& text, const QFont& font)
{
    const QSizeF size = prepared(text, font).size();
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QImage withText(const QImage& base, QPoint corner, const QString& text, const QFont& font,
                QColor color)
{
    QImage image = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setPen(color);
    painter.setFont(font);
    painter.drawStaticText(corner, prepared(text, font));
    // Painting has to end before the image is converted.
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace chartpixels
