/*
 * Paints the chart through a QPainter into an image or an SVG device, and quotes text fields for
 * CSV.
 */
#include "rchart/chartexport.h"

#include "rchart/rchart.h"

#include <QPainter>
#include <QSvgGenerator>

#include <cmath>

namespace chartexport {

QImage renderImage(TRChart& chart, qreal devicePixelRatio)
{
    const qreal ratio =
        std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(chart.size() * ratio, QImage::Format_RGB32);
    // Set before the painter starts, so that painting in widget coordinates fills all the scaled
    // pixels.
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    chart.paintChart(painter, chart.rect());
    return image;
}

bool writeSvg(TRChart& chart, QIODevice& device, const QString& title)
{
    QSvgGenerator generator;
    generator.setOutputDevice(&device);
    generator.setSize(chart.size());
    generator.setViewBox(chart.rect());
    generator.setTitle(title);
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    chart.paintChartVector(painter);
    return painter.end();
}

void CsvText::field(std::string_view text)
{
    separate();
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        m_out.append(text);
        return;
    }
    // Quotes inside the text are doubled as they are copied: a"b comes out as "a""b", while plain
    // text took the early return above unchanged.
    m_out.push_back('"');
    for (const char c : text) {
        if (c == '"')
            m_out.push_back('"');
        m_out.push_back(c);
    }
    m_out.push_back('"');
}

} // namespace chartexport
