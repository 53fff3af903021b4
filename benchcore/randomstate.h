// The noise generator of the analysis cycle: one linear congruential state
// for the whole process, never seeded from the clock, so the k-th cycle of
// every run draws the same noise.
#pragma once

#include <cstdint>

// Fixed start value; every run begins here.
inline constexpr std::uint32_t RandomStartValue = 0x2545F491u;

extern std::uint32_t RandomState;

// Advances RandomState by one step and answers floor(RandomState * Range / 2^32),
// Range taken as unsigned: 0 .. Range-1, and 0 for Range 0 or 1.
std::int32_t RandomBelow(std::int32_t Range);
