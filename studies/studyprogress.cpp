/*
 * Works out progress in three steps that feed one another: a sweep's state becomes a count of
 * draws, count and elapsed time become an estimate, and the estimate becomes a line of text.
 */
#include "studies/studyprogress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace studyprogress {
namespace {

// Beyond this the text says this much: a bound that keeps the conversion to
// a whole number of seconds defined.
constexpr double kLongestSecondsShown = 99999.0 * 3600.0;

} // namespace

Count sweepDraws(const SweepProgress& progress, long long drawsPerLevel)
{
    const long long levels = std::max(progress.levels, 0);
    const long long finished = std::clamp<long long>(progress.levelsDone, 0, levels);
    const long long underWay = finished < levels ? std::max(progress.level.done, 0) : 0;
    const long long perLevel = std::max(drawsPerLevel, 0LL);
    // Capping the level under way keeps done within total: 2 of 5 levels finished and 40 of 100
    // draws give 240 of 500.
    return {finished * perLevel + std::min(underWay, perLevel), levels * perLevel};
}

Estimate estimate(Count count, double elapsedSeconds)
{
    Estimate e;
    if (count.total <= 0)
        return e;
    const long long done = std::clamp(count.done, 0LL, count.total);
    e.fraction = double(done) / double(count.total);
    // The cap at 99 keeps 100 for the finished case, even if the division rounds up to 1 for a
    // huge total.
    e.percent = done == count.total ? 100 : std::min(99, int(std::floor(e.fraction * 100)));
    if (done == 0 || !std::isfinite(elapsedSeconds) || elapsedSeconds < 0)
        return e;
    const double left = elapsedSeconds / double(done) * double(count.total - done);
    if (std::isfinite(left))
        e.secondsLeft = left;
    return e;
}

std::string timeLeftText(const Estimate& estimate)
{
    if (!estimate.secondsLeft)
        return "estimating the time left";
    // Rounding up comes before the choice of unit, so 59.2 s becomes 60 and reads "about 1 min 00
    // s left".
    const auto seconds = static_cast<long long>(
        std::ceil(std::clamp(*estimate.secondsLeft, 0.0, kLongestSecondsShown)));
    char text[48];
    if (seconds < 60)
        std::snprintf(text, sizeof text, "about %lld s left", seconds);
    else if (seconds < 3600)
        std::snprintf(text, sizeof text, "about %lld min %02lld s left", seconds / 60,
                      seconds % 60);
    else
        std::snprintf(text, sizeof text, "about %lld h %02lld min left", seconds / 3600,
                      seconds / 60 % 60);
    return text;
}

} // namespace studyprogress
