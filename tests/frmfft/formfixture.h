// A main window as the program has it after start: created with the noise
// generator at its start value, shown and activated, so the first cycle has
// run. Counts cycles by the generator, which every cycle advances by exactly
// SpectrumSize draws.
#pragma once

#include "benchcore/randomstate.h"
#include "frmfft/frmfft.h"

#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

class FormFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RandomState = RandomStartValue;
        m_form = std::make_unique<TForm1>();
        Form1 = m_form.get();
        m_form->show();
        m_form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
        m_mark = RandomState;
    }

    void TearDown() override
    {
        Form1 = nullptr;
        m_form.reset();
    }

    TForm1& form() { return *m_form; }

    // Cycles run since the last mark (or since activation), then a new mark.
    int cycles()
    {
        const int count = cyclesBetween(m_mark, RandomState);
        m_mark = RandomState;
        return count;
    }

    // The generator's state after k whole cycles from s, stepped with the
    // generator's published recurrence; -1 when no count up to 1000 fits.
    static int cyclesBetween(std::uint32_t from, std::uint32_t to)
    {
        for (int k = 0; k <= 1000; ++k) {
            if (from == to)
                return k;
            for (int i = 0; i < 2048; ++i)
                from = from * 134775813u + 1u;
        }
        return -1;
    }

    // Moves a slider from code; the resulting cycle is not counted.
    void placeSlider(QScrollBar* bar, int value)
    {
        bar->setValue(value);
        cycles();
    }

private:
    std::unique_ptr<TForm1> m_form;
    std::uint32_t m_mark = 0;
};
