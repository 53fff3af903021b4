// User input on the window's controls: every change that moves a control
// runs exactly one cycle, every input that changes nothing runs none.
#include "tests/frmfft/formfixture.h"
#include "tests/support/namedcase.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testsupport::PrintTo;

// Finding the bar by object name lets a suite carry plain strings as parameters, which exist
// before any form does. findChild gives null for an unknown name and the callers use the result
// unchecked, so the strings must match the object names exactly.
QScrollBar* slider(TForm1& form, const std::string& name)
{
    return form.findChild<QScrollBar*>(QString::fromStdString(name));
}

// Gives a part's rectangle in the bar's own coordinates. The bar's initStyleOption is protected,
// so the option is filled by hand here. The result depends on the thumb's present position, so
// place the slider first and ask afterwards.
QRect scrollBarPart(QScrollBar* bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    // initFrom fills only what every widget has, such as rectangle, state and palette. The slider
    // fields below must follow, or the style would lay out the thumb for a default range.
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// Delivers one raw mouse event, so that a drag can be taken apart into press, moves and release.
// held is the button state after the event: the left button for a press or a move, none for a
// release.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons held)
{
    // Qt reports a move with no causing button; the button kept down during a drag shows only in
    // held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held,
                      Qt::NoModifier);
    // sendEvent returns after the widget has handled the event and does not take ownership, so an
    // event on the stack is enough and the caller can check the result on its next line.
    QApplication::sendEvent(w, &event);
}

// One key press on a bar standing at start. expected equal to start means that the key has nowhere
// to go, which the test also reads as "no cycle".
struct KeyCase
{
    int start;
    Qt::Key key;
    int expected;
};

// Google Test finds this overload by argument type, also inside the tuple. The stream goes back to
// decimal before the last number, or an expected 100 would be printed as 64.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << "from " << c.start << " key 0x" << std::hex << int(c.key) << std::dec << " to "
        << c.expected;
}

class SliderKeyTest : public FormFixture,
                      public ::testing::WithParamInterface<std::tuple<std::string, KeyCase>>
{
};

// Relies on placeSlider leaving no counted cycle behind, because the single count below has to
// belong to the key alone.
TEST_P(SliderKeyTest, KeyMovesSliderAndRecomputesOnlyOnChange)
{
    const auto& [name, c] = GetParam();
    QScrollBar* bar = slider(form(), name);
    placeSlider(bar, c.start);
    QTest::keyClick(bar, c.key);
    EXPECT_EQ(bar->value(), c.expected);
    // A jump counts once however far it goes: Home from 50 to 0 is one cycle, not fifty. Up at 0
    // leaves the value alone and must run none.
    EXPECT_EQ(cycles(), c.expected == c.start ? 0 : 1);
}

// Ten cases for each of two bars give twenty tests. Four of the cases press against an end (Down
// and End at 100, Up and Home at 0); the steps from 1 and 99 check that the ends can still be
// reached.
INSTANTIATE_TEST_SUITE_P(
    BothSliders, SliderKeyTest,
    ::testing::Combine(::testing::Values("ScrollBar1", "SBFreq1"),
                       ::testing::Values(KeyCase{100, Qt::Key_Up, 99},
                                         KeyCase{100, Qt::Key_Down, 100}, KeyCase{0, Qt::Key_Up, 0},
                                         KeyCase{0, Qt::Key_Down, 1}, KeyCase{1, Qt::Key_Up, 0},
                                         KeyCase{99, Qt::Key_Down, 100},
                                         KeyCase{50, Qt::Key_Home, 0},
                                         KeyCase{50, Qt::Key_End, 100}, KeyCase{0, Qt::Key_Home, 0},
                                         KeyCase{100, Qt::Key_End, 100})));

// part names the area beside the thumb to click: SubPage lies towards the minimum, AddPage towards
// the maximum.
struct TrackCase
{
    int start;
    QStyle::SubControl part;
    int expected;
};

void PrintTo(const TrackCase& c, std::ostream* os)
{
    *os << "from " << c.start << (c.part == QStyle::SC_ScrollBarAddPage ? " page down" : " page up")
        << " to " << c.expected;
}

class SliderTrackTest : public FormFixture,
                        public ::testing::WithParamInterface<std::tuple<std::string, TrackCase>>
{
};

// The click goes to the middle of the free track, well away from the arrows and the thumb. The
// expected values, such as 50 to 49, hold only while the bar's page step is one.
TEST_P(SliderTrackTest, ClickBesideTheThumbMovesByExactlyOne)
{
    const auto& [name, c] = GetParam();
    QScrollBar* bar = slider(form(), name);
    placeSlider(bar, c.start);
    const QRect track = scrollBarPart(bar, c.part);
    // A thumb resting at an end leaves no track on that side, and the centre of an empty rectangle
    // would click somewhere else. The table therefore pairs 100 only with SubPage and 0 only with
    // AddPage.
    ASSERT_FALSE(track.isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, track.center());
    EXPECT_EQ(bar->value(), c.expected);
    EXPECT_EQ(cycles(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    BothSliders, SliderTrackTest,
    ::testing::Combine(::testing::Values("ScrollBar1", "SBFreq1"),
                       ::testing::Values(TrackCase{100, QStyle::SC_ScrollBarSubPage, 99},
                                         TrackCase{0, QStyle::SC_ScrollBarAddPage, 1},
                                         TrackCase{50, QStyle::SC_ScrollBarSubPage, 49},
                                         TrackCase{50, QStyle::SC_ScrollBarAddPage, 51})));

class SliderDragTest : public FormFixture, public ::testing::WithParamInterface<std::string>
{
};

// The bars are not placed first: the drag starts from wherever the new form puts the thumb and
// pulls it upwards to 0. How many positions get reported depends on the bar's pixel height, so the
// cycles are compared with the signals and not with a fixed number.
TEST_P(SliderDragTest, DragRecomputesAtEveryReportedPositionAndNotAtRelease)
{
    QScrollBar* bar = slider(form(), GetParam());
    // Connected before the press, so that a value change caused by the press itself would be
    // recorded too.
    QSignalSpy positions(bar, &QScrollBar::valueChanged);
    // Taken once, before anything moves. Every later point is measured from this grip, as a real
    // drag is.
    const QPoint grip = scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    sendMouse(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    EXPECT_EQ(cycles(), 0);
    QPoint at = grip;
    for (int k = 1; k <= 30; ++k) {
        // Multiplying before dividing keeps the integer steps even. With the grip at y = 200, k =
        // 1 gives 192, k = 25 gives 0 and k = 30 gives -40, so the last five moves lie above the
        // bar, where the value must stay at 0. The column stays fixed because a style can snap the
        // thumb back when the pointer strays sideways.
        at = QPoint(grip.x(), grip.y() - k * grip.y() / 25);
        sendMouse(bar, QEvent::MouseMove, at, Qt::LeftButton);
    }
    // Read before the release, so that the check below can show that letting go reports no further
    // position.
    const int reported = int(positions.count());
    EXPECT_EQ(bar->value(), 0);
    // A lower bound that rules out a drag arriving in one jump, which would satisfy the other
    // checks without testing them.
    EXPECT_GE(reported, 10);
    sendMouse(bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(positions.count(), reported);
    EXPECT_EQ(cycles(), reported);
    // Strictly falling values mean that no position was reported twice and the thumb never jumped
    // back during the upward pull.
    for (int k = 1; k < reported; ++k)
        EXPECT_LT(positions[k][0].toInt(), positions[k - 1][0].toInt());
}

INSTANTIATE_TEST_SUITE_P(BothSliders, SliderDragTest, ::testing::Values("ScrollBar1", "SBFreq1"));

// The list as the user types into it: reached with the Tab key.
TComboBox* focusedWindowList(TForm1& form)
{
    // Tab order runs from ScrollBar1 through SBFreq1 to the list. Arriving by Tab also selects the
    // text already there, so a caller can type at once and replace it.
    QTest::keyClick(form.ScrollBar1, Qt::Key_Tab);
    QTest::keyClick(form.SBFreq1, Qt::Key_Tab);
    // An ASSERT cannot be used in a function that returns a value, so a lost focus is recorded and
    // the caller carries on.
    EXPECT_TRUE(form.CBoxWind->hasFocus());
    return form.CBoxWind;
}

// What is typed and the state it must lead to. shown can be longer than typed, because the list
// completes the text. No matching item is -1 as an index and 255 as a window, the same value cut
// to an unsigned byte.
struct TypedCase
{
    const char* typed;
    const char* shown;
    int itemIndex;
    std::uint8_t window;
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << "typed " << c.typed;
}

class TypedWindowTest : public FormFixture, public ::testing::WithParamInterface<TypedCase>
{
};

// Completion happens after each key, so the checks see the result of the last one, while the cycle
// count covers all of them.
TEST_P(TypedWindowTest, EachKeystrokeRecomputesWithTheCompletedItem)
{
    const TypedCase& c = GetParam();
    TComboBox* box = focusedWindowList(form());
    // Selecting everything lets the first key replace the old text. Neither this nor the way here
    // by Tab may run a cycle.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(cycles(), 0);
    QTest::keyClicks(box, QString::fromLatin1(c.typed));
    EXPECT_EQ(box->currentText(), QString::fromLatin1(c.shown));
    EXPECT_EQ(box->ItemIndex(), c.itemIndex);
    EXPECT_EQ(std::uint8_t(form().FFT1->WeightingWindow()), c.window);
    // One cycle for each character, even when a key leaves the completed item as it was: "Co"
    // gives 2, "Blackman" gives 8.
    EXPECT_EQ(cycles(), int(std::strlen(c.typed)));
}

// Lower-case input keeps its case while the rest is filled in, as "gau" to "gauss". "Blackman"
// must stop at item 5 although longer names begin with it. "Hann" shares "Ha" with Hamming but
// ends matching nothing.
INSTANTIATE_TEST_SUITE_P(Texts, TypedWindowTest,
                         ::testing::Values(TypedCase{"Hamming", "Hamming", 4, 4},
                                           TypedCase{"Blackman", "Blackman", 5, 5},
                                           TypedCase{"blackman-h", "blackman-harris", 6, 6},
                                           TypedCase{"Co", "Cos2", 2, 2},
                                           TypedCase{"gau", "gauss", 3, 3},
                                           TypedCase{"Rectangle", "Rectangle", 0, 0},
                                           TypedCase{"xyz", "xyz", -1, 255},
                                           TypedCase{"Hann", "Hann", -1, 255}));

using WindowListTest = FormFixture;

TEST_F(WindowListTest, ClearingTheTextSelectsNoWindow)
{
    TComboBox* box = focusedWindowList(form());
    QTest::keyClicks(box, QStringLiteral("Gauss"));
    // Without a real window selected first, the later 255 would not show that clearing the text
    // removed it.
    ASSERT_EQ(form().FFT1->WeightingWindow(), TFastFourierWgtWin::fwGauss);
    // Throws away the cycles run by the five typed letters; the count starts again from here.
    cycles();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->currentText(), "");
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(std::uint8_t(form().FFT1->WeightingWindow()), 255);
    EXPECT_EQ(cycles(), 1);
}

// The first Down lands on item 0, not 1. It still counts as a cycle although the engine already
// stands at Rectangle, which makes four cycles for four keys.
TEST_F(WindowListTest, ArrowKeysChooseItemsFromNoSelection)
{
    TComboBox* box = focusedWindowList(form());
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), "Rectangle");
    EXPECT_EQ(form().FFT1->WeightingWindow(), TFastFourierWgtWin::fwRectangle);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), "Cos2");
    EXPECT_EQ(form().FFT1->WeightingWindow(), TFastFourierWgtWin::fwCos2);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(form().FFT1->WeightingWindow(), TFastFourierWgtWin::fwTriangle);
    EXPECT_EQ(cycles(), 4);
}

// Text set by code raises no change event, so the engine stays at its starting window. Code that
// wants the change to take effect has to call the handler itself.
TEST_F(WindowListTest, TextSetFromCodeRaisesNothing)
{
    form().CBoxWind->SetText(QStringLiteral("Blackman"));
    EXPECT_EQ(cycles(), 0);
    EXPECT_EQ(form().FFT1->WeightingWindow(), TFastFourierWgtWin::fwRectangle);
}

using SpecTypeTest = FormFixture;

// The starting caption "FFT " survives a click on type 0, because that type is already selected.
// "Magnitude Spectrum" appears only after leaving type 0 and coming back. Each count of 1 covers
// the cycles since the previous cycles() call.
TEST_F(SpecTypeTest, ClickingTheSelectedTypeRecomputesNothing)
{
    QTest::mouseClick(form().RGSpecType->button(0), Qt::LeftButton);
    EXPECT_EQ(cycles(), 0);
    EXPECT_EQ(form().RChart2->Caption(), "FFT ");
    QTest::mouseClick(form().RGSpecType->button(1), Qt::LeftButton);
    EXPECT_EQ(cycles(), 1);
    EXPECT_EQ(form().RChart2->Caption(), "Power Spectrum");
    QTest::mouseClick(form().RGSpecType->button(0), Qt::LeftButton);
    EXPECT_EQ(cycles(), 1);
    EXPECT_EQ(form().RChart2->Caption(), "Magnitude Spectrum");
}

// Moving with the arrow both selects the next button and counts as its click. The handler must run
// once, not once for each of the two.
TEST_F(SpecTypeTest, ArrowKeysMoveTheSelectionAndClickOnce)
{
    QAbstractButton* first = form().RGSpecType->button(0);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_EQ(form().RGSpecType->ItemIndex(), 1);
    EXPECT_EQ(form().RChart2->Caption(), "Power Spectrum");
    EXPECT_EQ(cycles(), 1);
}

// checked is both the state the log box is given before the type is chosen and the state it must
// keep. The other fields describe the axis and box afterwards.
struct AxisRow
{
    int type;
    bool checked;
    bool enabled;
    bool logarithmic;
    double low;
    double high;
    const char* caption;
};

void PrintTo(const AxisRow& r, std::ostream* os)
{
    *os << "type " << r.type << (r.checked ? ", log box checked" : ", log box clear");
}

class AxisTableTest : public FormFixture, public ::testing::WithParamInterface<AxisRow>
{
protected:
    // Button index and type number are the same. Clicking the selected type has no effect.
    void chooseType(int t) { QTest::mouseClick(form().RGSpecType->button(t), Qt::LeftButton); }
};

TEST_P(AxisTableTest, ChoosingATypeSetsAxisCaptionAndBox)
{
    const AxisRow& row = GetParam();
    // Has to come before any type is chosen: types 2 to 6 disable the box, and a disabled box
    // ignores clicks.
    if (row.checked)
        QTest::mouseClick(form().CBLogY, Qt::LeftButton);
    ASSERT_EQ(form().CBLogY->isChecked(), row.checked);
    // Type 0 is selected from the start, so its click would change nothing. The detour over type 3
    // makes it a real choice and has the box disabled and enabled again on the way.
    if (row.type == 0)
        chooseType(3);
    chooseType(row.type);
    const TRScale& y = form().RChart2->Scale1Y();
    EXPECT_EQ(form().RGSpecType->ItemIndex(), row.type);
    EXPECT_EQ(form().CBLogY->isEnabled(), row.enabled);
    EXPECT_EQ(form().CBLogY->isChecked(), row.checked);
    EXPECT_EQ(y.Logarithmic(), row.logarithmic);
    EXPECT_EQ(y.RangeLow(), row.low);
    EXPECT_EQ(y.RangeHigh(), row.high);
    EXPECT_EQ(form().RChart2->Caption(), QString::fromLatin1(row.caption));
    // One pen move to the start of the curve and then 1024 drawn lines.
    EXPECT_EQ(form().RChart2->ItemCount(), 1025);
}

// Seven types, each with the box clear and checked. Only types 0 and 1 react to it: their low end
// turns from 0 into a small positive number, since a logarithmic axis has no place for 0.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, AxisTableTest,
    ::testing::Values(
        AxisRow{0, false, true, false, 0, 10, "Magnitude Spectrum"},
        AxisRow{0, true, true, true, 0.0001, 10, "Magnitude Spectrum"},
        AxisRow{1, false, true, false, 0, 50000, "Power Spectrum"},
        AxisRow{1, true, true, true, 0.000001, 50000, "Power Spectrum"},
        AxisRow{2, false, false, false, -2, 2, "Phase Angle"},
        AxisRow{2, true, false, false, -2, 2, "Phase Angle"},
        AxisRow{3, false, false, false, -10, 10, "Cosine Terms"},
        AxisRow{3, true, false, false, -10, 10, "Cosine Terms"},
        AxisRow{4, false, false, false, -10, 10, "Sine Terms"},
        AxisRow{4, true, false, false, -10, 10, "Sine Terms"},
        AxisRow{5, false, false, false, -2000, 2000, "Real Part of Complex Spectrum"},
        AxisRow{5, true, false, false, -2000, 2000, "Real Part of Complex Spectrum"},
        AxisRow{6, false, false, false, -2000, 2000, "Imaginary Part of Complex Spectrum"},
        AxisRow{6, true, false, false, -2000, 2000, "Imaginary Part of Complex Spectrum"}));

// One user step and the Y axis it must leave.
struct AxisStep
{
    int type; // -1: click the log box instead
    bool logarithmic;
    double low;
    double high;
    bool enabled;
    bool checked;
};

// The steps build on each other; each starts from what the one before left behind. name becomes
// part of the test's name.
struct AxisSequence
{
    const char* name;
    std::vector<AxisStep> steps;
};

class AxisSequenceTest : public FormFixture, public ::testing::WithParamInterface<AxisSequence>
{
};

TEST_P(AxisSequenceTest, LogAxisFollowsBoxAndType)
{
    int step = 0;
    for (const AxisStep& s : GetParam().steps) {
        // Adds the step's index, counted from 0, to any failure message, since all steps share the
        // same checks.
        SCOPED_TRACE(step++);
        if (s.type < 0)
            QTest::mouseClick(form().CBLogY, Qt::LeftButton);
        else
            QTest::mouseClick(form().RGSpecType->button(s.type), Qt::LeftButton);
        const TRScale& y = form().RChart2->Scale1Y();
        EXPECT_EQ(y.Logarithmic(), s.logarithmic);
        EXPECT_EQ(y.RangeLow(), s.low);
        EXPECT_EQ(y.RangeHigh(), s.high);
        EXPECT_EQ(form().CBLogY->isEnabled(), s.enabled);
        EXPECT_EQ(form().CBLogY->isChecked(), s.checked);
        // Counted for each step, so every click in a sequence has to change something. A step that
        // chose the type already selected would fail here.
        EXPECT_EQ(cycles(), 1);
    }
}

constexpr int kBox = -1;

// Unchecking makes the axis linear but keeps its ends: after 0.0001 to 10 the range stays so until
// the next type is chosen, which brings the low end back to 0. A checked box that type 2 disables
// takes effect again on return to type 0.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, AxisSequenceTest,
    ::testing::Values(AxisSequence{"MagnitudeChecked", {{kBox, true, 0.0001, 10, true, true}}},
                      AxisSequence{"PowerAfterMagnitude",
                                   {{kBox, true, 0.0001, 10, true, true},
                                    {1, true, 0.000001, 50000, true, true},
                                    {0, true, 0.0001, 10, true, true}}},
                      AxisSequence{"PhaseDisablesBoxWhichStaysChecked",
                                   {{kBox, true, 0.0001, 10, true, true},
                                    {2, false, -2, 2, false, true},
                                    {0, true, 0.0001, 10, true, true}}},
                      AxisSequence{"UncheckKeepsTheEnds",
                                   {{kBox, true, 0.0001, 10, true, true},
                                    {kBox, false, 0.0001, 10, true, false},
                                    {1, false, 0, 50000, true, false}}},
                      AxisSequence{"PowerCheckedThenUnchecked",
                                   {{1, false, 0, 50000, true, false},
                                    {kBox, true, 0.000001, 50000, true, true},
                                    {kBox, false, 0.000001, 50000, true, false}}}),
    testsupport::CaseName());

} // namespace
