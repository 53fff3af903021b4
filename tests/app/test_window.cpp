// The real program in a real X window: started under Xvfb by
// scripts/screenshot.sh, photographed once drawn, and the picture checked
// for both curves in their colours inside the two white plot areas.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr QSize kScreen(1280, 1024);
constexpr QSize kClient(939, 456);

// Plot areas (frame included) in client coordinates: chart position plus the margins
// 60, 20, 20, 40 on a 441 x 240 chart.
const QRect kSignalChart(8, 1, 441, 240);
const QRect kSpectrumChart(464, 1, 441, 240);

QRect plotArea(const QRect& chart)
{
    return chart.adjusted(60, 20, -20, -40);
}

struct Census
{
    int white = 0;
    int blue = 0;
    int red = 0;
    int total = 0;
};

Census countColours(const QImage& image, const QRect& area)
{
    Census c;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            c.white += p == 0xFFFFFF;
            c.blue += p == 0x0000FF;
            c.red += p == 0xFF0000;
            ++c.total;
        }
    }
    return c;
}

class WindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(s_dir.isValid());
        const QString png = s_dir.filePath("window.png");
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FFTBENCH_BUILD_DIR", FFTBENCH_BUILD_DIR);
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        run.setProcessEnvironment(env);
        run.start("bash", {FFTBENCH_SOURCE_DIR "/scripts/screenshot.sh", png});
        ASSERT_TRUE(run.waitForFinished(90000));
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed(), png);
        s_screen = QImage(png).convertToFormat(QImage::Format_RGB32);
    }

    // The window, found where it must be: centred on the screen.
    static QImage client()
    {
        const QPoint origin((kScreen.width() - kClient.width()) / 2,
                            (kScreen.height() - kClient.height()) / 2);
        return s_screen.copy(QRect(origin, kClient));
    }

    static QTemporaryDir s_dir;
    static QImage s_screen;
};

QTemporaryDir WindowTest::s_dir;
QImage WindowTest::s_screen;

TEST_F(WindowTest, WindowIsCentredWithItsBackgroundColour)
{
    ASSERT_EQ(s_screen.size(), kScreen);
    const QImage window = client();
    for (QPoint corner : {QPoint(0, 0), QPoint(938, 0), QPoint(0, 455), QPoint(938, 455)})
        EXPECT_EQ(window.pixel(corner) & 0xFFFFFF, 0xF0F0F0u) << corner.x() << "," << corner.y();
    // Just outside the window the screen shows no window background.
    const QPoint origin((kScreen.width() - kClient.width()) / 2,
                        (kScreen.height() - kClient.height()) / 2);
    EXPECT_NE(s_screen.pixel(origin - QPoint(1, 1)) & 0xFFFFFF, 0xF0F0F0u);
}

TEST_F(WindowTest, SignalIsBlueInsideTheLeftPlotArea)
{
    const QImage window = client();
    const Census inside = countColours(window, plotArea(kSignalChart));
    EXPECT_GT(inside.white, inside.total / 2);
    EXPECT_GT(inside.blue, 1000);
    EXPECT_EQ(inside.red, 0);
    // The curve is cut at the plot area's border.
    const Census chart = countColours(window, kSignalChart);
    EXPECT_EQ(chart.blue, inside.blue);
}

TEST_F(WindowTest, SpectrumIsRedInsideTheRightPlotArea)
{
    const QImage window = client();
    const Census inside = countColours(window, plotArea(kSpectrumChart));
    EXPECT_GT(inside.white, inside.total / 2);
    EXPECT_GT(inside.red, 300);
    EXPECT_EQ(inside.blue, 0);
    const Census chart = countColours(window, kSpectrumChart);
    EXPECT_EQ(chart.red, inside.red);
}

} // namespace
