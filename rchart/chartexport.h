// Taking a chart's content away: its picture as a raster image or as SVG, and
// the building blocks of a CSV text of its items. Everything here reads the
// chart and changes nothing the user sees; overlays drawn on top of the
// chart's own rendering never reach the output.
#pragma once

#include <QImage>
#include <QString>

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

class QIODevice;
class TRChart;

namespace chartexport {

// The chart's own rendering, pixel for pixel as it paints itself, at the
// given device pixel ratio (the image has size() * ratio pixels and carries
// the ratio). Ratios that are not finite or not positive count as 1.
QImage renderImage(TRChart& chart, qreal devicePixelRatio);

// The same picture as SVG in the chart's pixel units: margins, scales,
// caption and grid as drawn, and one path per curve (see CurvePaths).
// Returns false when the painter cannot start or finish on device; a
// device that buffers (QSaveFile) reports its write errors itself.
bool writeSvg(TRChart& chart, QIODevice& device, const QString& title);

// CSV text in the form of RFC 4180: comma separated, LF line ends, UTF-8.
// Numbers are written in the shortest form that reads back to the same
// value, with "." as decimal point whatever the locale. Appends to a string
// the caller owns and may reserve; appending allocates only when the string
// must grow.
class CsvText
{
public:
    explicit CsvText(std::string& out) : m_out(out) {}

    // One field of text, quoted when it holds a comma, a quote or a line end.
    void field(std::string_view text);
    void number(double value)
    {
        append([&](char* b, char* e) { return std::to_chars(b, e, value); });
    }
    void number(long long value)
    {
        append([&](char* b, char* e) { return std::to_chars(b, e, value); });
    }
    // An empty field, for a value that does not exist.
    void empty() { separate(); }
    void endRow()
    {
        m_out.push_back('\n');
        m_first = true;
    }

private:
    void separate()
    {
        if (!m_first)
            m_out.push_back(',');
        m_first = false;
    }
    template <typename Write> void append(Write write)
    {
        separate();
        // Longest shortest form of a double: sign, 17 digits, point, exponent.
        char digits[32];
        const std::to_chars_result r = write(digits, digits + sizeof digits);
        m_out.append(digits, r.ec == std::errc() ? r.ptr : digits);
    }

    std::string& m_out;
    bool m_first = true;
};

} // namespace chartexport
