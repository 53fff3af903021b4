// Taking a chart's content away: its picture as an image and as SVG, its
// context menu, read access to its items, and the CSV building blocks.
#include "rchart/chartexport.h"
#include "rchart/chartmenu.h"
#include "rchart/rchart.h"

#include "tests/support/namedcase.h"
#include "tests/support/nonfinite.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

using testsupport::kNaN;

// A chart with something drawn over its own rendering at the end of every
// paint, as a cursor read-out does.
class OverlaidChart : public TRChart
{
protected:
    // The base class paints first, so the green square lands on top. A grab of the widget runs
    // this override and therefore shows the square, while an export that draws the chart itself
    // must not.
    void paintEvent(QPaintEvent* event) override
    {
        TRChart::paintEvent(event);
        QPainter painter(this);
        painter.fillRect(QRect(100, 50, 30, 30), Qt::green);
    }
};

// Gives the tests a chart of known size and ranges, plus helpers that fill it and write it as SVG
// into memory. The chart carries the overlay, so an export that went through the widget's paint
// event would pick up the green square.
class ChartExport : public testing::Test
{
protected:
    ChartExport()
    {
        chart.resize(441, 240);
        chart.SetCaption(QStringLiteral("Export Test"));
        chart.Scale1X().SetRangeHigh(100);
        chart.Scale1Y().SetRangeLow(-10);
        chart.Scale1Y().SetRangeHigh(10);
    }

    // A sine in blue, then a second curve in red that leaves the plot area.
    void drawTwoCurves()
    {
        // The colour has to be set before the pen calls because an item keeps the colour that was
        // current when it was appended.
        chart.SetDataColor(clBlue);
        chart.PenMoveTo(0, 0);
        for (int i = 1; i <= 100; ++i)
            chart.PenDrawTo(i, 8 * std::sin(i * 0.2));
        chart.SetDataColor(clRed);
        chart.PenMoveTo(0, -5);
        // Y 30 is above the range end of 10. Rising 35 over 50 units of X, the line crosses 10 at
        // about X 21.4 and comes back at about 78.6, so the export has to clip it.
        chart.PenDrawTo(50, 30);
        chart.PenDrawTo(100, -5);
    }

    // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After
    // a failed write the caller still gets whatever reached the buffer.
    QByteArray svg()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(chartexport::writeSvg(chart, buffer, chart.Caption()));
        return buffer.data();
    }

    OverlaidChart chart;
};

// Brings both images to one pixel format, so that comparing pixel values compares colours and not
// differences in alpha or storage.
QImage rgb32(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST_F(ChartExport, ImageIsTheChartsOwnRenderingWithoutTheOverlay)
{
    drawTwoCurves();
    // Has to be set before show(): the chart then goes through Qt's normal showing without a
    // window appearing on the screen.
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.show();
    const QImage shown = rgb32(chart.grab().toImage());
    const QImage exported = rgb32(chartexport::renderImage(chart, 1.0));
    ASSERT_EQ(exported.size(), shown.size());
    const QRect overlay(100, 50, 30, 30);
    // Inside the square each pixel must differ, outside it none may. Counting the differences
    // shows that the overlay really was in the grab; otherwise the test would pass with no overlay
    // painted at all.
    int overlayDifferences = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (overlay.contains(x, y))
                overlayDifferences += shown.pixel(x, y) != exported.pixel(x, y);
            else
                ASSERT_EQ(exported.pixel(x, y), shown.pixel(x, y)) << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(overlayDifferences, overlay.width() * overlay.height());
}

// Pairs the ratio asked for with the one the image must end up with. They differ for zero,
// negative and NaN requests, which fall back to 1.
struct ExportRatioCase
{
    const char* name;
    double requested;
    double used;
};

class ImageRatio : public ChartExport, public testing::WithParamInterface<ExportRatioCase>
{
};

TEST_P(ImageRatio, ImageHasTheDevicePixelRatio)
{
    const QImage image = chartexport::renderImage(chart, GetParam().requested);
    EXPECT_EQ(image.devicePixelRatio(), GetParam().used);
    // The size is in device pixels, and QSize rounds when scaled: 441 x 240 at 1.5 is 661.5 x 360,
    // which becomes 662 x 360.
    EXPECT_EQ(image.size(), chart.size() * GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(Table, ImageRatio,
                         testing::Values(ExportRatioCase{"One", 1.0, 1.0},
                                         ExportRatioCase{"Two", 2.0, 2.0},
                                         ExportRatioCase{"OneAndAHalf", 1.5, 1.5},
                                         ExportRatioCase{"ZeroMeansOne", 0.0, 1.0},
                                         ExportRatioCase{"NegativeMeansOne", -2.0, 1.0},
                                         ExportRatioCase{"NaNMeansOne", kNaN, 1.0}),
                         testsupport::CaseName());

// The paths of an SVG document with the stroke colour each is drawn in.
struct SvgPath
{
    QString stroke;
    QString d;
};

// Walks the document with a stack of stroke colours, one entry per open element above an empty
// bottom entry. Texts are collected only when a list is passed. A parse error also ends the loop,
// so it is checked afterwards.
std::vector<SvgPath> pathsOf(const QByteArray& svg, QStringList* texts)
{
    std::vector<SvgPath> paths;
    std::vector<QString> strokes{QString()};
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString stroke = xml.attributes().value("stroke").toString();
            // An element without its own stroke takes over its parent's: a path inside a group
            // stroked #0000ff is recorded as #0000ff.
            strokes.push_back(stroke.isEmpty() ? strokes.back() : stroke);
            if (xml.name() == QLatin1String("path"))
                paths.push_back({strokes.back(), xml.attributes().value("d").toString()});
            if (xml.name() == QLatin1String("text") && texts)
                texts->append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            // readElementText() has already consumed the closing tag, so the branch below never
            // sees it. Without this pop the stack would stay one entry too deep and later elements
            // would inherit the wrong colour.
            if (xml.isEndElement())
                strokes.pop_back();
        } else if (xml.isEndElement()) {
            strokes.pop_back();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return paths;
}

// Returns the coordinates of a path in order, x and y alternating: "M10,20 L30,40" gives 10, 20,
// 30, 40. A token that is only a command letter does not convert and is skipped.
std::vector<double> numbersOf(const QString& d)
{
    std::vector<double> numbers;
    for (const QString& token : QString(d).replace(',', ' ').split(' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = QString(token).remove(QRegularExpression("^[MLC]")).toDouble(&ok);
        if (ok)
            numbers.push_back(v);
    }
    return numbers;
}

int countCommands(const QString& d, QChar command)
{
    return int(d.count(command));
}

TEST_F(ChartExport, SvgParsesWithOnePathPerCurveAndTheCaption)
{
    drawTwoCurves();
    const QByteArray document = svg();
    QSvgRenderer renderer(document);
    EXPECT_TRUE(renderer.isValid());
    QStringList texts;
    const std::vector<SvgPath> paths = pathsOf(document, &texts);
    // Counts paths by stroke colour, so a curve split over several path elements shows up as a
    // count above 1, and frame or tick paths in other colours do not disturb the result.
    std::map<QString, int> perColour;
    for (const SvgPath& p : paths)
        ++perColour[p.stroke];
    EXPECT_EQ(perColour[toQColor(clBlue).name()], 1);
    EXPECT_EQ(perColour[toQColor(clRed).name()], 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("Export Test"))) << texts.join('|').toStdString();
    // One label from each axis. X has 3.6 pixels per unit, so steps of 20 are 72 pixels apart and
    // 60 is labelled; Y has 8.95, so steps of 5 are 45 apart and -5 is labelled.
    for (const char* label : {"60", "-5"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(label))) << texts.join('|').toStdString();
}

TEST_F(ChartExport, SvgCurvesStayInsideThePlotArea)
{
    drawTwoCurves();
    // Shrinks the area to the centres of its outermost pixels: columns 60..420 cover 60 to 421 as
    // a QRectF, which becomes 60.5 to 420.5. Points clipped exactly onto this border still count
    // as inside.
    const QRectF plot = QRectF(chart.PlotRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    int curves = 0;
    for (const SvgPath& p : pathsOf(svg(), nullptr)) {
        if (p.stroke != toQColor(clRed).name() && p.stroke != toQColor(clBlue).name())
            continue;
        ++curves;
        const std::vector<double> xy = numbersOf(p.d);
        ASSERT_EQ(xy.size() % 2, 0u);
        for (std::size_t i = 0; i < xy.size(); i += 2)
            EXPECT_TRUE(plot.contains(xy[i], xy[i + 1])) << xy[i] << "," << xy[i + 1];
    }
    // Without this count the test would also pass if no curve had been written.
    EXPECT_EQ(curves, 2);
}

// As on screen, a NaN or infinite item lifts the pen; the next finite item
// starts a new piece of the same curve.
TEST_F(ChartExport, SvgLiftsThePenAtNonFiniteItemsAndKeepsOnePath)
{
    for (const double gap : {kNaN, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        chart.ClearPlot();
        chart.SetDataColor(clBlue);
        chart.PenMoveTo(0, 0);
        // X comes from the item count before each append, so the points lie at 10, 20, 30 and so
        // on. The gap sits at 30, leaving six finite points, the start included, and thus twelve
        // numbers.
        for (const double y : {1.0, 2.0, gap, 3.0, 4.0, 5.0})
            chart.PenDrawTo(chart.ItemCount() * 10.0, y);
        const std::vector<SvgPath> paths = pathsOf(svg(), nullptr);
        int blue = 0;
        for (const SvgPath& p : paths) {
            if (p.stroke != toQColor(clBlue).name())
                continue;
            ++blue;
            // 0-1-2, then from where item 3 places the pen, 3-4-5: two pieces.
            EXPECT_EQ(countCommands(p.d, 'M'), 2) << gap << " " << p.d.toStdString();
            EXPECT_EQ(numbersOf(p.d).size(), 2u * 6u) << gap << " " << p.d.toStdString();
        }
        EXPECT_EQ(blue, 1) << gap;
    }
}

TEST_F(ChartExport, SvgOfAnEmptyChartHasNoCurve)
{
    for (const SvgPath& p : pathsOf(svg(), nullptr))
        EXPECT_NE(p.stroke, toQColor(clBlack).name()) << p.d.toStdString();
}

TEST_F(ChartExport, ItemsGiveReadAccessToTheDrawingList)
{
    drawTwoCurves();
    // The span is only a view of the chart's list and does not own the items. It is not used after
    // ClearPlot(); the last check asks for a new one.
    const std::span<const ChartItem> items = chart.Items();
    ASSERT_EQ(int(items.size()), chart.ItemCount());
    EXPECT_EQ(items.front().kind, ChartItem::MoveTo);
    // Item 0 is the MoveTo, so the item index equals X along the sine. Exact comparison works
    // because the test repeats the very expression that was drawn.
    EXPECT_EQ(items[5].x, 5.0);
    EXPECT_EQ(items[5].y, 8 * std::sin(5 * 0.2));
    EXPECT_EQ(items[5].color, clBlue);
    EXPECT_EQ(items.back().color, clRed);
    chart.ClearPlot();
    EXPECT_TRUE(chart.Items().empty());
}

// The menu, opened by mouse or keyboard on a shown chart.
class ChartMenuTest : public ChartExport
{
protected:
    void SetUp() override
    {
        // Lets a left click give the chart keyboard focus, which the key tests rely on.
        chart.setFocusPolicy(Qt::ClickFocus);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    }

    // Closes a menu the test left open, so that the popup does not keep taking input. It also runs
    // for tests in which no menu opened.
    void TearDown() override { chart.contextMenu()->close(); }

    ChartMenu* menu() { return chart.contextMenu(); }
};

TEST_F(ChartMenuTest, OffersThreeEntriesInOrder)
{
    QStringList texts;
    for (const QAction* a : menu()->actions())
        texts << a->text();
    EXPECT_EQ(texts, QStringList({"Copy Image", QString::fromUtf8("Save Image\u2026"),
                                  QString::fromUtf8("Export Data\u2026")}));
    // Ties each accessor to its position, since other tests pick entries by accessor or by index.
    EXPECT_EQ(menu()->actions().at(0), menu()->copyImageAction());
    EXPECT_EQ(menu()->actions().at(1), menu()->saveImageAction());
    EXPECT_EQ(menu()->actions().at(2), menu()->exportDataAction());
}

TEST_F(ChartMenuTest, RightClickOpensTheMenuAtThePointer)
{
    const QPoint at(150, 100);
    // The click goes to the window, not the widget, so that Qt itself turns it into a context menu
    // event. The chart is the top-level window, so the same point serves in both coordinate
    // systems.
    QTest::mouseClick(chart.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu()->isVisible(); }));
    EXPECT_EQ(menu()->pos(), chart.mapToGlobal(at));
}

TEST_F(ChartMenuTest, MouseClickOnAnEntryTriggersIt)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(150, 100),
                            chart.mapToGlobal(QPoint(150, 100)));
    QApplication::sendEvent(&chart, &event);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu()));
    QSignalSpy spy(menu()->saveImageAction(), &QAction::triggered);
    // The entry's rectangle is meaningful only once the menu is laid out, hence the wait for its
    // exposure above.
    const QRect entry = menu()->actionGeometry(menu()->saveImageAction());
    QTest::mouseClick(menu(), Qt::LeftButton, Qt::NoModifier, entry.center());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(menu()->isVisible());
}

struct MenuKeyCase
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Number of Down presses, which is also the 1-based position of the entry reached. Unused when
    // the menu is not expected to open.
    int downs;
    bool opens;
};

class MenuKeys : public ChartMenuTest, public testing::WithParamInterface<MenuKeyCase>
{
};

TEST_P(MenuKeys, KeyOpensTheMenuAndArrowsReachEachEntry)
{
    const MenuKeyCase& c = GetParam();
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    ASSERT_TRUE(chart.hasFocus());
    QTest::keyClick(&chart, c.key, c.modifiers);
    // Checked without waiting, so the key press has to open the menu before keyClick() returns.
    ASSERT_EQ(menu()->isVisible(), c.opens);
    if (!c.opens)
        return;
    const QList<QAction*> actions = menu()->actions();
    // The first Down selects the first entry, so three presses reach index 2.
    QSignalSpy spy(actions.at(c.downs - 1), &QAction::triggered);
    for (int i = 0; i < c.downs; ++i)
        QTest::keyClick(menu(), Qt::Key_Down);
    QTest::keyClick(menu(), Qt::Key_Return);
    EXPECT_EQ(spy.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuKeys,
    testing::Values(MenuKeyCase{"MenuKeyCopy", Qt::Key_Menu, Qt::NoModifier, 1, true},
                    MenuKeyCase{"MenuKeySave", Qt::Key_Menu, Qt::NoModifier, 2, true},
                    MenuKeyCase{"ShiftF10Export", Qt::Key_F10, Qt::ShiftModifier, 3, true},
                    MenuKeyCase{"PlainF10", Qt::Key_F10, Qt::NoModifier, 1, false},
                    MenuKeyCase{"CtrlMenu", Qt::Key_Menu, Qt::ControlModifier, 1, false}),
    testsupport::CaseName());

// CSV text: fields and numbers.
std::string csvRow(const std::vector<std::string_view>& fields)
{
    std::string out;
    chartexport::CsvText csv(out);
    for (const std::string_view f : fields)
        csv.field(f);
    csv.endRow();
    return out;
}

TEST(CsvText, QuotesOnlyFieldsThatNeedIt)
{
    EXPECT_EQ(csvRow({"line", "frequency_hz", "magnitude"}), "line,frequency_hz,magnitude\n");
    // A comma, quote, line feed or carriage return each forces quoting, and inner quotes are
    // doubled. Line breaks stay in the field as they are.
    EXPECT_EQ(csvRow({"a,b", "say \"hi\"", "two\nlines", "cr\r"}),
              "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\"\n");
    EXPECT_EQ(csvRow({"", "x"}), ",x\n");
}

TEST(CsvText, NumbersReadBackBitExact)
{
    // Includes values that easily lose bits in text: negative zero, the smallest subnormal, the
    // largest double and a fraction without a finite binary form.
    const std::vector<double> values{0.1,
                                     -0.0,
                                     1.0 / 3.0,
                                     2048,
                                     5e-324,
                                     std::numeric_limits<double>::max(),
                                     -std::numeric_limits<double>::min(),
                                     123456789.125,
                                     std::numeric_limits<double>::infinity()};
    std::string out;
    chartexport::CsvText csv(out);
    for (const double v : values)
        csv.number(v);
    csv.endRow();
    ASSERT_EQ(out.back(), '\n');
    std::size_t start = 0;
    for (const double v : values) {
        const std::size_t end = out.find_first_of(",\n", start);
        double back = 0;
        const auto r = std::from_chars(out.data() + start, out.data() + end, back);
        // The number must fill the whole field; stray characters before the separator would stop
        // the parser early.
        EXPECT_EQ(r.ptr, out.data() + end);
        // Compares bits because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v)) << v;
        start = end + 1;
    }
    EXPECT_EQ(start, out.size());
}

TEST(CsvText, IntegersAndEmptyFields)
{
    std::string out;
    chartexport::CsvText csv(out);
    csv.number(1024LL);
    csv.empty();
    csv.number(0.5);
    csv.endRow();
    // A row that starts with an empty field still needs its comma before the next one, so the
    // separator cannot depend on whether text has been written in the row.
    csv.empty();
    csv.number(-3LL);
    csv.endRow();
    EXPECT_EQ(out, "1024,,0.5\n,-3\n");
}

} // namespace
