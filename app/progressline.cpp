#include "app/progressline.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kBarWidth = 30;

std::string timeLeft(double seconds)
{
    if (!std::isfinite(seconds))
        return "--";
    const long long s = std::llround(seconds);
    char text[32];
    if (s >= 60)
        std::snprintf(text, sizeof text, "%lld min %02lld s", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld s", s);
    return text;
}

} // namespace

ProgressLine::ProgressLine()
    : m_terminal(isatty(STDERR_FILENO) == 1), m_start(std::chrono::steady_clock::now())
{
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::show(long long done, long long total)
{
    if (!m_terminal || total <= 0)
        return;
    const double share = double(done) / double(total);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    const double left = done > 0 ? elapsed * double(total - done) / double(done) : NAN;
    const int filled = int(share * kBarWidth);
    std::string bar(std::size_t(filled), '#');
    bar.append(std::size_t(kBarWidth - filled), ' ');
    std::fprintf(stderr, "\r[%s] %3d%%  %s left ", bar.c_str(), int(share * 100),
                 timeLeft(left).c_str());
    std::fflush(stderr);
    m_drawn = true;
}

void ProgressLine::clear()
{
    if (!m_drawn)
        return;
    std::fprintf(stderr, "\r%*s\r", kBarWidth + 32, "");
    std::fflush(stderr);
    m_drawn = false;
}
