// A seeded random sequence of chart settings and items, as a program embedding
// the chart might make them: any scale range, mode and tick setting, any
// margin, caption offset and shadow, sizes from 0 x 0 to 5000 x 5000, items
// with huge and non-finite coordinates, and a repaint after every step.
// Only the chart's own error may come out, the range rules hold, ticks are
// ascending, distinct and within range, and no paint takes two seconds.
#include "rchart/rchart.h"
#include "tests/support/fuzzsource.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

namespace {

// Drives one chart through a random walk and checks it after each step. The chart is never
// rebuilt, so every step acts on whatever ranges, margins and items the earlier ones left behind.
// The random choices come from m_source, and the checks read the chart only through its public
// interface.
class ChartModel
{
public:
    explicit ChartModel(std::uint64_t seed) : m_source(seed) { m_chart.resize(441, 240); }

    // The trace lives for one pass of the loop, so failures raised inside the helpers carry the
    // seed and step. EXPECT failures do not stop a test by themselves; the HasFailure test ends
    // the walk at the first bad step, before later steps bury it in follow-on failures.
    void run(long long steps)
    {
        for (m_step = 0; m_step < steps; ++m_step) {
            SCOPED_TRACE("seed " + std::to_string(fuzz::seed()) + ", step " +
                         std::to_string(m_step));
            stepGuarded();
            expectScalesSound();
            expectPaintInTime();
            if (testing::Test::HasFailure())
                return;
        }
    }

private:
    // Handlers are tried in order, so ERChartError never reaches the general one. A throw abandons
    // the rest of the step, for example the remaining items of addItems, and the checks in run
    // still follow.
    void stepGuarded()
    {
        try {
            step();
        } catch (const ERChartError&) {
            // The one failure the chart states; the scale checks that follow
            // show that it left every range sound.
        } catch (const std::exception& other) {
            ADD_FAILURE() << "unexpected exception: " << other.what();
        }
    }

    void step()
    {
        // Of the values 0 to 9, one resizes, three change Scale1X, one changes a scale from
        // anyScale, one changes chart settings, and the last four (6 to 9) add items.
        switch (m_source.pick(10)) {
        case 0:
            resize();
            break;
        case 1:
        case 2:
        case 3:
            changeScale(m_chart.Scale1X());
            break;
        case 4:
            changeScale(anyScale());
            break;
        case 5:
            changeChart();
            break;
        default:
            addItems();
            break;
        }
    }

    TRScale& anyScale()
    {
        switch (m_source.pick(8)) {
        case 0:
            return m_chart.Scale1X();
        case 1:
            return m_chart.Scale1Y();
        case 2:
            return m_chart.Scale2X();
        case 3:
            return m_chart.Scale2Y();
        case 4:
            return m_chart.Scale3X();
        case 5:
            return m_chart.Scale3Y();
        case 6:
            return m_chart.Scale4X();
        default:
            return m_chart.Scale4Y();
        }
    }

    // Mostly window-sized; now and then empty, a sliver or very large.
    void resize()
    {
        // Kind 0 makes each side either 0 or 5000, so 0 x 5000 can occur too. Kinds 1 to 14 give
        // sides of 0 to 3 pixels, the rest up to 799 x 599.
        const int kind = m_source.pick(100);
        if (kind == 0)
            m_chart.resize(m_source.pick(2) * 5000, m_source.pick(2) * 5000);
        else if (kind < 15)
            m_chart.resize(m_source.pick(4), m_source.pick(4));
        else
            m_chart.resize(m_source.pick(800), m_source.pick(600));
    }

    // The end is drawn without looking at the scale's other end, so a new low may lie at or above
    // the current high. expectScalesSound still demands low < high afterwards.
    double anyEnd()
    {
        return m_source.chance(30) ? m_source.uniform(-100, 100) : m_source.anyDouble();
    }

    void changeScale(TRScale& s)
    {
        switch (m_source.pick(11)) {
        case 0:
        case 1:
            s.SetRangeLow(anyEnd());
            break;
        case 2:
        case 3:
            s.SetRangeHigh(anyEnd());
            break;
        case 4:
            // The mode can be switched on while the range reaches zero or below, where no
            // logarithm exists; the low end is checked for that after the step.
            s.SetLogarithmic(m_source.pick(2));
            break;
        case 5:
            s.SetMinRange(m_source.anyDouble());
            break;
        case 6:
            s.SetMinTicks(m_source.anyInt());
            break;
        case 7:
            s.SetDecPlaces(m_source.anyInt());
            break;
        case 8:
            s.SetShortTicks(m_source.pick(2));
            s.SetLabelType(m_source.pick(2) ? ftNum : ftNoFigs);
            break;
        case 9:
            s.SetVisible(m_source.pick(2));
            break;
        default:
            // The value is cast without regard to whether s is an X or a Y scale.
            s.SetScaleLocation(static_cast<TScaleLocation>(m_source.pick(4)));
            break;
        }
    }

    void changeChart()
    {
        switch (m_source.pick(9)) {
        case 0:
            // Both opposite margins change in one step and may together exceed the widget's width,
            // leaving no room for a plot.
            m_chart.SetMarginLeft(m_source.anyInt());
            m_chart.SetMarginRight(m_source.anyInt());
            break;
        case 1:
            m_chart.SetMarginTop(m_source.anyInt());
            m_chart.SetMarginBottom(m_source.anyInt());
            break;
        case 2:
            m_chart.SetCaptionPosX(m_source.anyInt());
            m_chart.SetCaptionPosY(m_source.anyInt());
            break;
        case 3:
            m_chart.SetCaptionAlignment(static_cast<TRChart::TCaptionAlignment>(m_source.pick(3)));
            m_chart.SetCaptionAnchorHoriz(
                static_cast<TRChart::TCaptionAnchorHoriz>(m_source.pick(4)));
            m_chart.SetCaptionAnchorVert(
                static_cast<TRChart::TCaptionAnchorVert>(m_source.pick(4)));
            break;
        case 4:
            // The second choice is 0 to 199 wide letters, so the caption may be empty or far wider
            // than the chart.
            m_chart.SetCaption(m_source.pick(2) ? QStringLiteral("Input Signal")
                                                : QString(m_source.pick(200), QLatin1Char('W')));
            break;
        case 5:
            m_chart.SetShadowWidth(m_source.anyInt());
            break;
        case 6:
            m_chart.SetGridStyle(static_cast<TRChart::TGridStyle>(m_source.pick(3)));
            m_chart.SetAutoRedraw(m_source.pick(2));
            break;
        case 7:
            // Blocks beyond memory fail as std::bad_alloc in a release build
            // (the chart's own error follows) but abort under AddressSanitizer.
            m_chart.SetAllocSize(m_source.anyInt() % (1 << 20));
            break;
        default:
            m_chart.ClearPlot();
            break;
        }
    }

    void addItems()
    {
        // Keeps the paint time bounded by the list's length. The test comes before the adding, so
        // the list can reach 50000 + 2000 = 52000 items.
        if (m_chart.ItemCount() > 50000)
            m_chart.ClearPlot();
        const int count = m_source.chance(10) ? 2000 : 1 + m_source.pick(20);
        for (int i = 0; i < count; ++i) {
            // The colour is chosen anew for each item, so neighbouring line segments often differ
            // in colour.
            m_chart.SetDataColor(m_source.pick(2) ? clBlue : clRed);
            const double x =
                m_source.chance(80) ? m_source.uniform(-10, 600) : m_source.anyDouble();
            const double y =
                m_source.chance(80) ? m_source.uniform(-100, 100) : m_source.anyDouble();
            if (m_source.chance(10))
                m_chart.PenMoveTo(x, y);
            else
                m_chart.PenDrawTo(x, y);
        }
    }

    void expectScalesSound()
    {
        // All eight scales are checked, not just the one the step touched, so a change that leaks
        // into another scale is found.
        for (int i = 0; i < 8; ++i) {
            const TRScale& s = scale(i);
            const double low = s.RangeLow();
            const double high = s.RangeHigh();
            // The comparison alone would reject NaN but would let -infinity .. 5 pass, hence the
            // isfinite tests.
            EXPECT_TRUE(std::isfinite(low) && std::isfinite(high) && low < high)
                << "scale " << i << ": " << low << " .. " << high;
            // The difference of two finite ends may overflow: -1e308 .. 1e308 gives infinity,
            // which still satisfies this test.
            EXPECT_GE(high - low, s.MinRange()) << "scale " << i;
            if (s.Logarithmic()) {
                EXPECT_GT(low, 1e-100) << "scale " << i;
            }
            // Major and minor ticks are checked as separate lists, so a value found in both is not
            // a failure.
            expectSoundTicks(s.division().majorTicks(), low, high, i);
            expectSoundTicks(s.division().minorTicks(), low, high, i);
            const qsizetype labels = s.division().labels().size();
            // A scale has either no labels or one for each major tick.
            EXPECT_TRUE(labels == 0 || labels == s.division().majorTicks().size()) << "scale " << i;
        }
    }

    // The index is the number shown in failure messages: even for X scales, odd for Y scales, so
    // "scale 5" is Scale3Y. It must be 0 to 7.
    const TRScale& scale(int i)
    {
        TRScale* scales[] = {&m_chart.Scale1X(), &m_chart.Scale1Y(), &m_chart.Scale2X(),
                             &m_chart.Scale2Y(), &m_chart.Scale3X(), &m_chart.Scale3Y(),
                             &m_chart.Scale4X(), &m_chart.Scale4Y()};
        return *scales[i];
    }

    // Both ends of the range are allowed, and an empty list passes. A NaN tick fails, since its
    // comparisons are false. Requiring each tick to be greater than the one before also rules out
    // duplicates.
    static void expectSoundTicks(const QList<double>& ticks, double low, double high, int scale)
    {
        for (qsizetype t = 0; t < ticks.size(); ++t) {
            EXPECT_TRUE(ticks[t] >= low && ticks[t] <= high)
                << "scale " << scale << " tick " << ticks[t] << " outside " << low << " .. "
                << high;
            if (t > 0) {
                EXPECT_GT(ticks[t], ticks[t - 1]) << "scale " << scale;
            }
        }
    }

    void expectPaintInTime()
    {
        // An image with a zero side is null and cannot be painted on.
        if (m_chart.width() == 0 || m_chart.height() == 0)
            return;
        // The image is kept between steps of equal size; at 5000 x 5000 it takes 100 MB. It is
        // allocated before the clock starts.
        if (m_image.size() != m_chart.size())
            m_image = QImage(m_chart.size(), QImage::Format_ARGB32_Premultiplied);
        // A hidden widget lays out for a new size when it is next painted:
        // that first paint is not the one timed.
        if (m_chart.size() != m_laidOutSize) {
            m_chart.render(&m_image, QPoint(), QRegion(), QWidget::RenderFlags());
            m_laidOutSize = m_chart.size();
        }
        // Processor time of this process, so that other work on a shared
        // machine does not count.
        const std::clock_t start = std::clock();
        // Empty render flags leave out the window background and child widgets, so the time is
        // that of the chart's own painting.
        m_chart.render(&m_image, QPoint(), QRegion(), QWidget::RenderFlags());
        // Converting to double before dividing keeps fractions of a second, which integer division
        // would drop.
        const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
        EXPECT_LT(took, 2.0) << m_chart.width() << " x " << m_chart.height() << ", "
                             << m_chart.ItemCount() << " items";
    }

    TRChart m_chart;
    fuzz::Source m_source;
    QImage m_image;
    // Starts as the invalid size -1 x -1, which no widget has, so the first paint is always
    // preceded by an untimed one.
    QSize m_laidOutSize;
    long long m_step = 0;
};

TEST(ChartProperties, RandomSettingsAndItemsKeepEveryStatedRule)
{
    // run prints fuzz::seed() rather than a copy held by the model, so the model has to be built
    // from that same call for the trace to name the right seed.
    ChartModel model(fuzz::seed());
    model.run(fuzz::steps(3000));
}

} // namespace
