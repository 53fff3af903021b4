// A progress bar with the share done and the time left, redrawn in place on
// standard error while that is a terminal; nothing at all otherwise, so a
// script that collects standard error sees only messages.
#pragma once

#include <chrono>

class ProgressLine
{
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // done of total units; the time left is estimated from the rate so far.
    void show(long long done, long long total);
    // Removes the bar, leaving the line empty.
    void clear();

private:
    bool m_terminal;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_start;
};
