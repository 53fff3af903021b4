// How far a running study or sweep is and how long it still needs, worked
// out once for every display of it (the Accuracy page's progress bar, the
// command line's progress line): the share done and the time left, from the
// units done of a total and the time since the start, on the assumption that
// every unit costs the same.
#pragma once

#include "studies/accuracysweep.h"

#include <optional>
#include <string>

namespace studyprogress {

// Units done of a total; a sweep counts draws over all its levels.
struct Count
{
    long long done = 0;
    long long total = 0;
};

// The draws of a sweep whose levels each take drawsPerLevel: the levels
// finished, and the draws of the level under way unless every level has
// finished (whose count may still show the last level's).
Count sweepDraws(const SweepProgress& progress, long long drawsPerLevel);

struct Estimate
{
    // Share done, 0 .. 1, and the same in whole percent rounded down (100
    // only when all is done).
    double fraction = 0;
    int percent = 0;
    // Seconds still needed at the rate so far; empty before the first unit
    // is done, for no units at all, or when the time since the start is not
    // a finite non-negative number or the estimate would not be finite.
    std::optional<double> secondsLeft;
};

// done is taken as 0 .. total; a total of 0 or less is nothing to do
// (fraction 0, no time left). Never divides by zero or overflows.
Estimate estimate(Count count, double elapsedSeconds);

// The one wording of the time left: "estimating the time left" without an
// estimate, else rounded up to whole seconds, "about 42 s left", "about
// 3 min 05 s left", "about 2 h 07 min left" (at most 99999 h).
std::string timeLeftText(const Estimate& estimate);

} // namespace studyprogress
