// A progress bar with the share done and the time left, in the one wording
// studyprogress gives every display of a study's progress, redrawn in place on
// standard error while that is a terminal; nothing at all otherwise, so a
// script that collects standard error sees only messages.
#pragma once

#include "studies/studyprogress.h"

#include <chrono>
#include <cstddef>
#include <string>

class ProgressLine
{
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // count.done of count.total units; the time left is estimated from the
    // rate since the line was made.
    void show(studyprogress::Count count);
    // Removes the bar, leaving the line empty.
    void clear();

    // The line for an estimate, e.g. "[###############               ]  50%
    // about 42 s left" (one line): a bar of kBarWidth marks filled by the
    // share done, rounded down, the percent and studyprogress::timeLeftText.
    static constexpr int kBarWidth = 30;
    static std::string text(const studyprogress::Estimate& estimate);

private:
    bool m_terminal;
    // Characters of the line now on the terminal.
    std::size_t m_drawn = 0;
    std::chrono::steady_clock::time_point m_start;
};
