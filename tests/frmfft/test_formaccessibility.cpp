// The main window as a screen reader finds it, through Qt's accessibility
// interfaces on the real form: what each control is called and reads as,
// what the charts and the panel say after a cycle, and the events that tell
// a client so. Asking runs no cycle.
#include "benchcore/benchsettings.h"
#include "benchcore/testsignal.h"
#include "frmfft/chartsummary.h"
#include "frmfft/textgrid.h"
#include "tests/frmfft/formfixture.h"
#include "tests/support/accessibleevents.h"
#include "tests/support/namedcase.h"
#include "tests/support/qstringprint.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTableView>

#include <cmath>
#include <vector>

namespace {

using testsupport::PrintTo;

// Reads the form as an assistive client would: iface gets a widget's accessible interface from Qt,
// which owns it, and the tests compare its names, values, cells and roles with what the widgets
// hold. The slider tests run over a table of bar positions; the others work on the form as it
// starts or after a few changes. Controls are set first, with placeSlider taking its own cycle out
// of the count, so that a closing cycles() of zero shows that asking changed nothing.
QAccessibleInterface* iface(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

class AccessibilityTest : public FormFixture
{
};

// One bar at one position. The position is the scroll bar's own value; what a client hears is that
// value counted from the other end, so position 63 reads as 37.
struct SliderCase
{
    const char* name;
    // A pointer to a member, because the table is built before any form exists; the fixture
    // applies it to the form of the running test.
    QScrollBar* Ui_TForm1::*bar;
    const char* accessibleName;
    int position;
};

class SliderAccessibility : public FormFixture, public ::testing::WithParamInterface<SliderCase>
{
protected:
    QScrollBar* bar() { return form().*GetParam().bar; }
};

TEST_P(SliderAccessibility, ReadsTheMeaningOfItsPosition)
{
    placeSlider(bar(), GetParam().position);
    QAccessibleInterface* slider = iface(bar());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), QString::fromLatin1(GetParam().accessibleName));
    EXPECT_FALSE(slider->text(QAccessible::Description).isEmpty());
    QAccessibleValueInterface* value = slider->valueInterface();
    ASSERT_NE(value, nullptr);
    // The bars run from top or left with the largest value first, so the value told to clients is
    // the range less the position: 0 reads as the full range.
    const int meaning = testsignal::kMaxRange - GetParam().position;
    EXPECT_EQ(value->currentValue().toInt(), meaning);
    EXPECT_EQ(slider->text(QAccessible::Value), QString::number(meaning));
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), testsignal::kMaxRange);
    EXPECT_EQ(cycles(), 0);
}

// The opposite way to the test above: a client hands over a meaning, such as 37, and the bar has
// to land on position 100 - 37 = 63.
TEST_P(SliderAccessibility, SettingTheValueMovesTheBarToIt)
{
    const int wanted = 100 - GetParam().position;
    // Taken before the value is set. If the bar already stands at the wanted position nothing
    // changes, and then no cycle may run.
    const bool moves = bar()->value() != GetParam().position;
    iface(bar())->valueInterface()->setCurrentValue(wanted);
    EXPECT_EQ(bar()->value(), GetParam().position);
    const BenchSettings now = form().settings();
    // Comparing the member pointers tells which of the two settings this case's bar controls.
    EXPECT_EQ(GetParam().bar == &Ui_TForm1::ScrollBar1 ? now.noise : now.harmonic, wanted);
    EXPECT_EQ(cycles(), moves ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SliderAccessibility,
    testing::Values(SliderCase{"NoiseAtTop", &Ui_TForm1::ScrollBar1, "Noise level", 0},
                    SliderCase{"NoiseLow", &Ui_TForm1::ScrollBar1, "Noise level", 70},
                    SliderCase{"FrequencyAtBottom", &Ui_TForm1::SBFreq1, "Frequency", 100},
                    SliderCase{"Frequency37", &Ui_TForm1::SBFreq1, "Frequency", 63}),
    testsupport::CaseName());

TEST_F(AccessibilityTest, ControlsAreNamedForWhatTheyDo)
{
    const std::vector<std::pair<QWidget*, QString>> expected{
        {form().RGSpecType, "Spectrum Type"},
        {form().CBLogY, "Log. Y Axis"},
        {form().RChart1, "Input Signal"},
        {form().RChart2, "FFT"},
        {form().MeasurementFigures, "Window figures"},
        {form().MeasurementTable, "Component estimates"}};
    for (const auto& [widget, name] : expected)
        EXPECT_EQ(iface(widget)->text(QAccessible::Name), name)
            << widget->objectName().toStdString();
    // The list is named for what it chooses, whatever it shows; what it
    // shows is its value, and its action opens it.
    QAccessibleInterface* list = iface(form().CBoxWind);
    EXPECT_EQ(list->role(), QAccessible::ComboBox);
    EXPECT_EQ(list->text(QAccessible::Name), "Weighting window");
    EXPECT_EQ(list->text(QAccessible::Value), "None");
    // Set from code, which changes what the list shows but runs no cycle, as the count at the end
    // of the test confirms.
    form().CBoxWind->SetItemIndex(4);
    EXPECT_EQ(list->text(QAccessible::Value), "Hamming");
    EXPECT_EQ(list->text(QAccessible::Name), "Weighting window");
    ASSERT_NE(list->actionInterface(), nullptr);
    EXPECT_TRUE(list->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
    EXPECT_EQ(iface(form().RChart1)->role(), QAccessible::Chart);
    EXPECT_EQ(iface(form().RGSpecType->button(0))->text(QAccessible::Name), "Magnitude");
    EXPECT_EQ(cycles(), 0);
}

TEST_F(AccessibilityTest, SignalChartDescribesRangesAndSamples)
{
    const QString description = iface(form().RChart1)->text(QAccessible::Description);
    EXPECT_TRUE(description.startsWith("X from 0 to 500, Y from -40 to 40. "))
        << description.toStdString();
    // The expected ending comes from the same function over the same items, so this checks that
    // the description is up to date, not its wording.
    EXPECT_TRUE(description.endsWith(chartsummary::signalSummary(form().RChart1->Items())));
    // An empty chart would also pass the line above, with the text for no samples; this rules it
    // out.
    EXPECT_TRUE(description.contains("Minimum ")) << description.toStdString();
    EXPECT_EQ(cycles(), 0);
}

TEST_F(AccessibilityTest, SpectrumChartNamesTheSignalsComponentsAsItsPeaks)
{
    const int m = 37;
    // Noise could put peaks of its own among the three largest, so the bar is placed for a noise
    // level of 0.
    placeSlider(form().ScrollBar1, sliderMeaning(0));
    placeSlider(form().SBFreq1, sliderMeaning(m));
    const chartsummary::Peaks found = chartsummary::largestPeaks(form().RChart2->Items());
    ASSERT_EQ(found.count, 3);
    // The width of one spectral line. A component may lie between two lines while a peak always
    // lies on one, so the two can differ by up to this much.
    const double lineHz = 1.0 / (2048 * testsignal::kSamplingInterval);
    for (const testsignal::Component& c : testsignal::components(m)) {
        const bool seen = std::any_of(found.peaks.begin(), found.peaks.end(), [&](const auto& p) {
            return std::abs(p.x - c.frequency()) <= lineHz;
        });
        EXPECT_TRUE(seen) << "no peak within a line of " << c.frequency() << " Hz";
    }
    const QString description = iface(form().RChart2)->text(QAccessible::Description);
    EXPECT_TRUE(description.startsWith("X from 0 to 200, Y from 0 to 10. "))
        << description.toStdString();
    EXPECT_TRUE(description.endsWith(chartsummary::spectrumSummary(form().RChart2->Items())));
}

TEST_F(AccessibilityTest, ChartValueIsTheKeyedReadout)
{
    // Earlier tests may leave the mouse over the plot; the margin marks nothing.
    QTest::mouseMove(form().RChart2, QPoint(2, 2));
    form().RChart2->setFocus();
    // With nothing marked there is no read-out, and the chart's value is empty.
    EXPECT_EQ(iface(form().RChart2)->text(QAccessible::Value), QString());
    QTest::keyClick(form().RChart2, Qt::Key_End);
    EXPECT_FALSE(form().RChart2->CursorText().isEmpty());
    EXPECT_EQ(iface(form().RChart2)->text(QAccessible::Value), form().RChart2->CursorText());
    // End goes to the last line of the spectrum, half of its 2048 points.
    EXPECT_EQ(form().RChart2->CursorIndex(), 1024);
    EXPECT_EQ(cycles(), 0);
}

TEST_F(AccessibilityTest, ComponentTableHasHeadersAndCells)
{
    const QList<QStringList>& rows = form().MeasurementTable->rows();
    QAccessibleTableInterface* table = iface(form().MeasurementTable)->tableInterface();
    ASSERT_NE(table, nullptr);
    // The headings aren't counted as a row, so row r of the accessible table is row r + 1 of the
    // grid's own data.
    EXPECT_EQ(table->rowCount(), rows.size() - 1);
    EXPECT_EQ(table->columnCount(), rows[0].size());
    EXPECT_EQ(table->columnDescription(1), "True Hz");
    for (int r = 0; r < table->rowCount(); ++r) {
        QAccessibleInterface* cell = table->cellAt(r, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), rows[r + 1][1]);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_EQ(place->columnHeaderCells().size(), 1);
        EXPECT_EQ(place->columnHeaderCells()[0]->text(QAccessible::Name), "True Hz");
        ASSERT_EQ(place->rowHeaderCells().size(), 1);
        EXPECT_EQ(place->rowHeaderCells()[0]->text(QAccessible::Name), rows[r + 1][0]);
        // The cell's own row index must leave out the headings as well, or a client would announce
        // the wrong row.
        EXPECT_EQ(place->rowIndex(), r);
    }
    EXPECT_EQ(table->cellAt(0, 0)->role(), QAccessible::RowHeader);
    // Children are numbered with the headings first, while cellAt counts from the first data row,
    // so index 0 means a different cell in each.
    EXPECT_EQ(iface(form().MeasurementTable)->child(0)->role(), QAccessible::ColumnHeader);
}

// This grid has no row of headings: its rows keep their own numbers, and columns alternate between
// label and value. The value in column 1 belongs to the label in column 0, the one in column 3 to
// the label in column 2.
TEST_F(AccessibilityTest, FiguresReadAsLabelAndValue)
{
    const QList<QStringList>& rows = form().MeasurementFigures->rows();
    QAccessibleTableInterface* figures = iface(form().MeasurementFigures)->tableInterface();
    ASSERT_NE(figures, nullptr);
    ASSERT_EQ(rows[1][0], "Coherent gain");
    QAccessibleInterface* value = figures->cellAt(1, 1);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(QAccessible::Name), rows[1][1]);
    const auto labels = value->tableCellInterface()->rowHeaderCells();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(QAccessible::Name), "Coherent gain");
    EXPECT_EQ(
        figures->cellAt(1, 3)->tableCellInterface()->rowHeaderCells()[0]->text(QAccessible::Name),
        rows[1][2]);
    EXPECT_EQ(figures->cellAt(1, 2)->role(), QAccessible::RowHeader);
}

TEST_F(AccessibilityTest, ACycleTellsClientsWhatChanged)
{
    // Creates the interfaces before recording starts, as a client that has already looked at these
    // widgets would have them.
    for (QObject* o : std::initializer_list<QObject*>{form().RChart1, form().RChart2,
                                                      form().MeasurementTable, form().ScrollBar1})
        iface(o);
    testsupport::AccessibleEvents events;
    if (!events.listening())
        GTEST_SKIP() << "accessibility cannot be active on this platform";
    form().ScrollBar1->setValue(60);
    EXPECT_EQ(cycles(), 1);
    // One cycle gives exactly one event for each object, so a client doesn't hear the same change
    // twice.
    EXPECT_EQ(events.count(QAccessible::ValueChanged, form().ScrollBar1), 1);
    EXPECT_EQ(events.count(QAccessible::DescriptionChanged, form().RChart1), 1);
    EXPECT_EQ(events.count(QAccessible::DescriptionChanged, form().RChart2), 1);
    EXPECT_EQ(events.count(QAccessible::TableModelChanged, form().MeasurementTable), 1);
    events.clear();
    // Another spectrum type changes what the second chart shows, so clients must be told that its
    // name is new.
    form().RGSpecType->button(2)->click();
    EXPECT_EQ(events.count(QAccessible::NameChanged, form().RChart2), 1);
}

TEST_F(AccessibilityTest, ChartsTakeClickFocusOutsideTheTabChain)
{
    for (TRChart* chart : {form().RChart1, form().RChart2})
        EXPECT_EQ(chart->focusPolicy(), Qt::ClickFocus);
    const BenchSettings before = form().settings();
    form().RChart1->setFocus();
    QTest::keyClick(form().RChart1, Qt::Key_Right);
    // The first press marks index 1, because item 0 is the pen move and holds no data.
    EXPECT_EQ(form().RChart1->CursorIndex(), 1);
    EXPECT_EQ(form().settings(), before) << "the key moved the read-out, not a control";
    form().ScrollBar1->setFocus();
    std::vector<QWidget*> visited;
    // Focus is noted before each Tab, so six rounds give five stops and the return to the first.
    // The radio buttons count as a single stop, and neither chart appears.
    for (int k = 0; k < 6; ++k) {
        visited.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const std::vector<QWidget*> expected{form().ScrollBar1, form().SBFreq1,
                                         form().CBoxWind,   form().RGSpecType->button(0),
                                         form().CBLogY,     form().ScrollBar1};
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(cycles(), 0);
}

} // namespace
