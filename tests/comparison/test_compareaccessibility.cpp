// The window comparison as a screen reader finds it, beside the main window:
// every control of both windows has a name, and opening the view runs no
// cycle.
#include "comparison/comparisonview.h"
#include "rchart/rchart.h"
#include "tests/comparison/comparefixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>

#include <initializer_list>

namespace {

QAccessibleInterface* iface(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

class AccessibilityTest : public CompareFixture
{
};

TEST_F(AccessibilityTest, ComparisonViewControlsAreNamed)
{
    openComparison();
    ComparisonView* view = comparisonView();
    for (const char* name : {"ShapeChart", "ResponseChart", "RangeBox", "WindowList",
                             "RemoveButton", "FiguresTable"}) {
        auto* widget = view->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_FALSE(iface(widget)->text(QAccessible::Name).isEmpty()) << name;
    }
    EXPECT_EQ(cycles(), 0);
}

// A combo box's line edit and pop-up list, a table's or a list's scroll
// bars: parts that the control they belong to speaks for.
bool isPartOfAControl(const QWidget* w)
{
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractScrollArea*>(up) ||
            up->inherits("QComboBoxPrivateContainer"))
            return true;
    }
    return false;
}

// Every control a user works in either window, the comparison's tabs
// included, has a name a screen reader can say.
TEST_F(AccessibilityTest, EveryControlOfBothWindowsIsNamed)
{
    openComparison();
    ComparisonView* view = comparisonView();
    ASSERT_NE(view, nullptr);
    int controls = 0;
    for (QWidget* root : std::initializer_list<QWidget*>{&form(), view}) {
        for (QWidget* w : root->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QAbstractButton*>(w) ||
                                 qobject_cast<QAbstractSlider*>(w) ||
                                 qobject_cast<QAbstractItemView*>(w) ||
                                 qobject_cast<QProgressBar*>(w) || qobject_cast<TRChart*>(w);
            if (!control || isPartOfAControl(w))
                continue;
            ++controls;
            EXPECT_FALSE(iface(w)->text(QAccessible::Name).trimmed().isEmpty())
                << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
    EXPECT_GT(controls, 30);
    EXPECT_EQ(cycles(), 0);
}

} // namespace
