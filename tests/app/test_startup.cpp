// The program's start sequence as main() runs it: on the offscreen platform,
// which activates a window when it is shown (as a window manager does), and
// in an X display without a window manager, where a window is activated only
// when the program asks. Either way the window must come up drawn, after
// exactly one cycle.
#include "app/startup.h"
#include "benchcore/randomstate.h"

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// The generator's state after one cycle from s: a cycle draws SpectrumSize
// numbers, each one step of the generator's published recurrence.
std::uint32_t afterOneCycle(std::uint32_t s)
{
    for (int i = 0; i < 2048; ++i)
        s = s * 134775813u + 1u;
    return s;
}

class StartMainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RandomState = RandomStartValue;
        m_form = startMainWindow();
    }
    void TearDown() override
    {
        Form1 = nullptr;
        m_form.reset();
    }

    // Waits for the first cycle to have drawn both charts.
    bool chartsDrawn()
    {
        return QTest::qWaitFor(
            [this] {
                return m_form->RChart1->ItemCount() == 2049 && m_form->RChart2->ItemCount() == 1025;
            },
            30000);
    }

    std::unique_ptr<TForm1> m_form;
};

TEST_F(StartMainWindow, ShowsTheWindowWithBothChartsAfterOneCycle)
{
    ASSERT_EQ(Form1, m_form.get());
    EXPECT_TRUE(m_form->isVisible());
    ASSERT_TRUE(chartsDrawn()) << "no first cycle: the window was never activated";
    EXPECT_TRUE(m_form->isActiveWindow());
    EXPECT_EQ(RandomState, afterOneCycle(RandomStartValue));
    EXPECT_EQ(m_form->CBoxWind->currentText(), "None");
}

TEST_F(StartMainWindow, LaterActivationsRunNoFurtherCycle)
{
    ASSERT_TRUE(chartsDrawn()) << "no first cycle: the window was never activated";
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    m_form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    EXPECT_EQ(RandomState, afterOneCycle(RandomStartValue));
}

} // namespace
