/*
 * Draws a study's progress over itself on standard error: show estimates from the time since
 * construction, text lays the line out, and clear blanks it. They share m_drawn, the length last
 * drawn, where 0 means there is nothing to erase. Off a terminal it stays 0, so clear and the
 * destructor write nothing either.
 */
#include "app/progressline.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

ProgressLine::ProgressLine()
    : m_terminal(isatty(STDERR_FILENO) == 1), m_start(std::chrono::steady_clock::now())
{
}

ProgressLine::~ProgressLine()
{
    clear();
}

std::string ProgressLine::text(const studyprogress::Estimate& estimate)
{
    // The clamp keeps both repeat counts non-negative: 0.99 gives int(29.7) = 29 marks and 1
    // blank.
    const int filled = std::clamp(int(estimate.fraction * kBarWidth), 0, kBarWidth);
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", estimate.percent);
    std::string line(1, '[');
    line.append(std::size_t(filled), '#');
    line.append(std::size_t(kBarWidth - filled), ' ');
    line.append("] ").append(percent).append("  ");
    return line.append(studyprogress::timeLeftText(estimate));
}

void ProgressLine::show(studyprogress::Count count)
{
    if (!m_terminal)
        return;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    std::string line = text(studyprogress::estimate(count, elapsed));
    // Blanks over whatever a longer line before left behind.
    const std::size_t length = line.size();
    line.resize(std::max(length, m_drawn), ' ');
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    m_drawn = length;
}

void ProgressLine::clear()
{
    if (m_drawn == 0)
        return;
    std::fprintf(stderr, "\r%*s\r", int(m_drawn), "");
    std::fflush(stderr);
    m_drawn = 0;
}
