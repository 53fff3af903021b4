// The main window as it comes up: layout, texts, settings, the first cycle.
#include "tests/frmfft/formfixture.h"

#include "fourier/windownames.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>

#include <vector>

namespace {

using StartTest = FormFixture;

// Compares the freshly started main window with literal expectations: geometry, stacking, texts,
// fonts, slider and chart settings, and the state after the first cycle. The StartTest cases read
// the live controls through form(). Later ones drive focus, window switching and repainting, and
// count cycles to show that none of these recomputes the signal. The count rests on the random
// generator: a cycle draws noise, so an unchanged generator state means that no cycle ran.
// FormLifetime builds its own forms instead of using the fixture, because it has to destroy them
// and look at the generator afterwards.
struct Placement
{
    const char* name;
    QRect geometry;
};

TEST_F(StartTest, EveryControlHasItsPixelGeometry)
{
    const std::vector<Placement> placements{
        {"Label1", {225, 256, 36, 16}},      {"Label2", {280, 256, 31, 16}},
        {"Label3", {408, 336, 386, 29}},     {"RChart1", {8, 1, 441, 240}},
        {"RChart2", {464, 1, 441, 240}},     {"ScrollBar1", {227, 281, 20, 152}},
        {"SBFreq1", {284, 281, 20, 152}},    {"CBoxWind", {64, 252, 137, 24}},
        {"RGSpecType", {64, 280, 137, 153}}, {"CBLogY", {520, 232, 129, 17}},
    };
    for (const Placement& p : placements) {
        // The lookup goes by object name, so renaming a control breaks this test even when its
        // place is unchanged.
        auto* w = form().findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        // findChild also searches nested widgets, and geometry() is relative to the parent. Only a
        // direct child of the form has coordinates that are the form's own.
        EXPECT_EQ(w->parentWidget(), &form()) << p.name;
        EXPECT_EQ(w->geometry(), p.geometry) << p.name;
    }
}

TEST_F(StartTest, ControlsAreStackedInDescriptionOrder)
{
    // A later control lies above an earlier one: the log box covers part of
    // the spectrum chart's lower margin.
    const QStringList expected{"Label1",     "Label2",  "Label3",   "RChart1",    "RChart2",
                               "ScrollBar1", "SBFreq1", "CBoxWind", "RGSpecType", "CBLogY"};
    QStringList actual;
    // The form also owns objects that are not widgets, such as the FFT engine. They have no place
    // in the stacking order and are left out.
    for (QObject* child : form().children())
        if (child->isWidgetType())
            actual << child->objectName();
    // The measurement panel's two grids come after the described controls.
    EXPECT_EQ(actual, expected + QStringList({"MeasurementFigures", "MeasurementTable"}));
    // The point lies in both rectangles: the chart covers y 1 to 240 and the log box y 232 to 248.
    // childAt returns the topmost widget, so this fails if the chart is created after the box.
    EXPECT_EQ(form().childAt(QPoint(530, 240)), form().CBLogY);
}

TEST_F(StartTest, WindowHasFixedClientAreaCaptionAndCentredPosition)
{
    EXPECT_EQ(form().windowTitle(), "FFT");
    EXPECT_EQ(form().size(), QSize(939, 456));
    // Equal minimum and maximum sizes are what keep the user from resizing the window by its
    // border.
    EXPECT_EQ(form().minimumSize(), QSize(939, 456));
    EXPECT_EQ(form().maximumSize(), QSize(939, 456));
    EXPECT_TRUE(form().windowFlags() & Qt::WindowMaximizeButtonHint);
    const QRect screen = form().screen()->geometry();
    // The division drops a half pixel: on a 1920 by 1080 screen the window lands at x = 981 / 2 =
    // 490 and y = 624 / 2 = 312.
    EXPECT_EQ(form().x(), screen.x() + (screen.width() - 939) / 2);
    EXPECT_EQ(form().y(), screen.y() + (screen.height() - 456) / 2);
    EXPECT_EQ(form().palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(form().palette().color(QPalette::WindowText), QColor(Qt::black));
    // A disabled control's text is greyed, not drawn in the window text colour.
    EXPECT_NE(form().CBLogY->palette().color(QPalette::Disabled, QPalette::WindowText),
              QColor(Qt::black));
}

TEST_F(StartTest, MaximisingKeepsEveryControlInPlace)
{
    const QRect chart = form().RChart2->geometry();
    const QRect slider = form().SBFreq1->geometry();
    form().showMaximized();
    // The fixed maximum has to be lifted while the window is maximised, or it could not grow
    // beyond 939 by 456. The controls keep their pixel positions, as no layout moves them.
    EXPECT_EQ(form().maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(form().RChart2->geometry(), chart);
    EXPECT_EQ(form().SBFreq1->geometry(), slider);
    form().showNormal();
    // Going back to normal must restore the limit, otherwise the window would stay resizable after
    // its first maximising.
    EXPECT_EQ(form().maximumSize(), QSize(939, 456));
}

TEST_F(StartTest, TextsAndItemsAreExact)
{
    EXPECT_EQ(form().Label1->text(), "Noise");
    EXPECT_EQ(form().Label2->text(), "Freq.");
    // The blanks count too: this text ends in one, and the group title below has one on each side.
    EXPECT_EQ(form().Label3->text(), "2048 Punkte FFT-Spektrum Test ");
    EXPECT_EQ(form().CBLogY->text(), "Log. Y Axis");
    EXPECT_EQ(form().RGSpecType->title(), " Spectrum Type ");
    EXPECT_EQ(form().RGSpecType->Items(),
              QStringList({"Magnitude", "Power Spectrum", "Phase Angle", "Cosine Terms",
                           "Sine Terms", "Real Spec", "Imag Spec"}));
    QStringList windows;
    for (int i = 0; i < form().CBoxWind->count(); ++i)
        windows << form().CBoxWind->itemText(i);
    EXPECT_EQ(windows, QStringList({"Rectangle", "Triangle", "Cos2", "Gauss", "Hamming", "Blackman",
                                    "Blackman-Harris", "Blackman-Nuttall"}));
    EXPECT_GE(form().CBoxWind->maxVisibleItems(), 8);
    EXPECT_EQ(form().RChart1->Caption(), "Input Signal");
}

TEST_F(StartTest, WindowListFollowsTheEngineOrder)
{
    // The handler passes the item index to the engine as the window ordinal.
    ASSERT_EQ(form().CBoxWind->count(), int(TFastFourierWgtWin::fwUserDef));
    for (int i = 0; i < form().CBoxWind->count(); ++i)
        EXPECT_EQ(form().CBoxWind->itemText(i).toStdString(),
                  fourier::windowName(TFastFourierWgtWin(i)))
            << "item " << i;
}

// The description holds the radio items; the type table holds what each means.
TEST_F(StartTest, SpectrumTypeItemsMatchTheTypeTable)
{
    // The sizes must agree before the loop indexes both sides with the same t.
    ASSERT_EQ(form().RGSpecType->Items().size(), int(SpecTypes.size()));
    for (int t = 0; t < int(SpecTypes.size()); ++t)
        EXPECT_EQ(form().RGSpecType->Items()[t], QString::fromLatin1(SpecTypes[t].Item));
    EXPECT_EQ(form().RGSpecType->ItemIndex(), 0);
}

TEST_F(StartTest, FontsArePixelSizedSans)
{
    // One control of each kind stands for the rest. The radio button is included because it is a
    // child of the group and could carry a font of its own.
    for (QWidget* w : std::vector<QWidget*>{form().Label1, form().CBoxWind, form().CBLogY,
                                            form().RChart1, form().RGSpecType->button(3)}) {
        EXPECT_EQ(w->font().pixelSize(), 13) << w->objectName().toStdString();
        EXPECT_FALSE(w->font().bold());
        // QFontInfo reports the family actually matched on this machine, while font() would only
        // repeat the requested one. Either of the two families may be installed.
        const QString family = QFontInfo(w->font()).family();
        EXPECT_TRUE(family == "Liberation Sans" || family == "DejaVu Sans") << family.toStdString();
    }
    const QFont title = form().Label3->font();
    EXPECT_EQ(title.pixelSize(), 23);
    EXPECT_TRUE(title.bold());
    EXPECT_EQ(form().Label3->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
}

TEST_F(StartTest, SlidersAreVerticalFromZeroToHundredAtTheBottom)
{
    for (QScrollBar* bar : {form().ScrollBar1, form().SBFreq1}) {
        EXPECT_EQ(bar->orientation(), Qt::Vertical);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->singleStep(), 1);
        EXPECT_EQ(bar->pageStep(), 1);
        // A vertical scroll bar has its minimum at the top, so 100 is the bottom end. The panel
        // tests take the variable sine's factor as 100 minus the frequency position, which makes
        // it 0 at the start.
        EXPECT_EQ(bar->value(), 100);
        // With tracking on, the value changes while the slider is being dragged and not just when
        // it is released.
        EXPECT_TRUE(bar->hasTracking());
        EXPECT_EQ(bar->focusPolicy(), Qt::StrongFocus);
    }
}

TEST_F(StartTest, ChartsCarryTheirSettings)
{
    // Holds just the settings in which the two charts differ; what they share is written out once
    // in the loop body.
    struct Expected
    {
        TRChart* chart;
        double xHigh, yLow, yHigh;
        bool autoRedraw;
    };
    for (const Expected& e : {Expected{form().RChart1, 500, -40, 40, true},
                              Expected{form().RChart2, 200, 0, 10, false}}) {
        TRChart& c = *e.chart;
        EXPECT_EQ(c.MarginLeft(), 60);
        EXPECT_EQ(c.MarginRight(), 20);
        EXPECT_EQ(c.MarginTop(), 20);
        EXPECT_EQ(c.MarginBottom(), 40);
        EXPECT_EQ(c.CaptionAlignment(), taRightJustify);
        EXPECT_EQ(c.CaptionAnchorHoriz(), cahChartRight);
        EXPECT_EQ(c.CaptionAnchorVert(), cavChartTop);
        EXPECT_EQ(c.CaptionPosX(), 0);
        EXPECT_EQ(c.CaptionPosY(), -16);
        EXPECT_EQ(c.GridStyle(), gsDotLines);
        EXPECT_EQ(c.GridColor(), clSilver);
        EXPECT_EQ(c.AutoRedraw(), e.autoRedraw);
        EXPECT_EQ(c.AllocSize(), 1000);
        EXPECT_EQ(c.MouseAction(), maNone);
        EXPECT_EQ(c.ChartColor(), clWhite);
        EXPECT_EQ(c.WindColor(), clBtnFace);
        EXPECT_EQ(c.ChartFrameColor(), clBlack);
        EXPECT_EQ(c.ShadowWidth(), 0);
        EXPECT_EQ(c.Scale1X().ScaleLocation(), slBottom);
        EXPECT_EQ(c.Scale1Y().ScaleLocation(), slLeft);
        // The first scale pair carries the visible axes and must match in all these settings. The
        // other three pairs only have to be hidden.
        for (TRScale* s : {&c.Scale1X(), &c.Scale1Y()}) {
            EXPECT_TRUE(s->Visible());
            EXPECT_FALSE(s->Logarithmic());
            EXPECT_EQ(s->LabelType(), ftNum);
            EXPECT_EQ(s->DecPlaces(), -2);
            EXPECT_EQ(s->MinTicks(), 3);
            EXPECT_FALSE(s->ShortTicks());
            EXPECT_EQ(s->MinRange(), 1e-10);
            EXPECT_EQ(s->ScaleColor(), clBlack);
            EXPECT_EQ(s->Font().pixelSize(), 13);
        }
        EXPECT_EQ(c.Scale1X().RangeLow(), 0);
        EXPECT_EQ(c.Scale1X().RangeHigh(), e.xHigh);
        EXPECT_EQ(c.Scale1Y().RangeLow(), e.yLow);
        EXPECT_EQ(c.Scale1Y().RangeHigh(), e.yHigh);
        for (TRScale* s :
             {&c.Scale2X(), &c.Scale2Y(), &c.Scale3X(), &c.Scale3Y(), &c.Scale4X(), &c.Scale4Y()})
            EXPECT_FALSE(s->Visible());
    }
}

TEST_F(StartTest, FirstActivationRunsOneCycleAndLeavesTheStartState)
{
    // Counts from the generator's start value, so a second cycle during start-up would show here
    // even if it left the same picture.
    EXPECT_EQ(cyclesBetween(RandomStartValue, RandomState), 1);
    EXPECT_EQ(form().FFT1->objectName(), "FFT1");
    EXPECT_EQ(form().FFT1->parent(), &form());
    EXPECT_EQ(form().FFT1->SpectrumSize(), 2048);
    // "None" was set without a change event: an event would have selected
    // no window (255) instead of keeping the rectangle.
    EXPECT_EQ(form().FFT1->WeightingWindow(), TFastFourierWgtWin::fwRectangle);
    EXPECT_EQ(form().CBoxWind->currentText(), "None");
    EXPECT_EQ(form().CBoxWind->ItemIndex(), -1);
    EXPECT_EQ(form().RGSpecType->ItemIndex(), 0);
    EXPECT_EQ(form().RChart2->Caption(), "FFT ");
    EXPECT_TRUE(form().CBLogY->isEnabled());
    EXPECT_FALSE(form().CBLogY->isChecked());
    // Both counts follow from the transform size of 2048: 2048 + 1 for the signal and 2048 / 2 + 1
    // for the spectrum. They have to change along with SpectrumSize.
    EXPECT_EQ(form().RChart1->ItemCount(), 2049);
    EXPECT_EQ(form().RChart2->ItemCount(), 1025);
    EXPECT_EQ(form().RChart1->DataColor(), clBlue);
    EXPECT_EQ(form().RChart2->DataColor(), clRed);
    EXPECT_EQ(QApplication::focusWidget(), form().ScrollBar1);
}

TEST_F(StartTest, TabVisitsSlidersListGroupAndBoxInOrder)
{
    std::vector<QWidget*> visited;
    // The focus is noted before each Tab, so six rounds record the starting control, the four
    // stops after it and the return to the first slider.
    for (int k = 0; k < 6; ++k) {
        visited.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const std::vector<QWidget*> expected{form().ScrollBar1, form().SBFreq1,
                                         form().CBoxWind,   form().RGSpecType->button(0),
                                         form().CBLogY,     form().ScrollBar1};
    EXPECT_EQ(visited, expected);
    // Moving the focus must not count as a change of any control, which would start a cycle.
    EXPECT_EQ(cycles(), 0);
}

TEST_F(StartTest, TabEntersTheTypeGroupAtTheSelectedItem)
{
    QTest::mouseClick(form().RGSpecType->button(1), Qt::LeftButton);
    // The click has put the focus inside the group. Moving it back to the list makes the next Tab
    // enter the group afresh, where it has to land on the checked button and not on the first one.
    form().CBoxWind->setFocus();
    QTest::keyClick(form().CBoxWind, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form().RGSpecType->button(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form().CBLogY);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), form().RGSpecType->button(1));
    // A disabled log box is passed over.
    QTest::mouseClick(form().RGSpecType->button(3), Qt::LeftButton);
    // Item 3, Cosine Terms, disables the log box, so the tab chain goes from the group straight
    // round to the first slider.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form().ScrollBar1);
}

TEST_F(StartTest, SwitchingToAnotherWindowAndBackRecomputesNothing)
{
    QWidget other;
    other.show();
    other.activateWindow();
    // Waiting here makes sure that the form has really lost activation; otherwise the activation
    // below would be no event at all and the test would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    // Only the first activation runs a cycle. A handler that ran on each one would give new noise
    // whenever the user came back to the window.
    EXPECT_EQ(cycles(), 0);
}

TEST_F(StartTest, RepaintDrawsTheSameCurvesWithoutNewNoise)
{
    placeSlider(form().ScrollBar1, 0);
    // grab() paints the widget into a pixmap, so these pictures are themselves repaints of the
    // stored curves.
    const QImage signal = form().RChart1->grab().toImage();
    const QImage spectrum = form().RChart2->grab().toImage();
    form().repaint();
    form().RChart1->repaint();
    form().RChart2->repaint();
    EXPECT_EQ(cycles(), 0);
    EXPECT_EQ(form().RChart1->grab().toImage(), signal);
    EXPECT_EQ(form().RChart2->grab().toImage(), spectrum);
    // A new cycle does draw new noise, so equal pictures above mean something.
    form().CalcAndDisplay();
    EXPECT_NE(form().RChart1->grab().toImage(), signal);
}

} // namespace

namespace {

// Qt deletes the controls after the form's own part is gone; a control that
// reports a change while it is torn down must not start a cycle then.
TEST(FormLifetime, ClosingTheFormRunsNoCycle)
{
    // The three ways leave the window list in different states: 0 merely focused, 1 with an item
    // chosen by the Down key, 2 with text typed into it and the focus still there.
    for (const int way : {0, 1, 2}) {
        auto form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->CBoxWind->setFocus();
        if (way == 1)
            QTest::keyClick(form->CBoxWind, Qt::Key_Down);
        if (way == 2)
            QTest::keyClicks(form->CBoxWind, QStringLiteral("Ham"));
        // Taken after the key strokes, since those may run cycles of their own; only the teardown
        // is measured.
        const std::uint32_t before = RandomState;
        // The global pointer is cleared before the form goes, so nothing running during
        // destruction can reach the half-destroyed form through it.
        Form1 = nullptr;
        form.reset();
        EXPECT_EQ(RandomState, before) << "way " << way;
    }
}

} // namespace
