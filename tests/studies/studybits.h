// Numbers as bits, and every number of a study's result as bits in a fixed
// order: what tests compare when two runs must agree to the last bit.
#pragma once

#include "studies/studyresult.h"
#include "tests/support/doublebits.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace studybits {

using testbits::bits;

inline std::vector<std::uint64_t> bitsOf(const StudyResult& r)
{
    std::vector<std::uint64_t> bits{std::uint64_t(r.noise), std::uint64_t(r.drawsUsed)};
    auto summary = [&](const ErrorSummary& s) {
        for (const double v :
             {s.bias, s.biasError, s.rmse, s.rmseError, s.bound, s.efficiency.value_or(-1.0)})
            bits.push_back(std::bit_cast<std::uint64_t>(v));
        bits.push_back(std::uint64_t(s.count));
    };
    for (const WindowAccuracy& w : r.windows)
        for (const ComponentAccuracy& c : w.components) {
            bits.push_back(std::uint64_t(c.index));
            bits.push_back(std::uint64_t(c.misses));
            summary(c.line);
            summary(c.amplitude);
        }
    return bits;
}

inline std::vector<std::uint64_t> bitsOf(const std::vector<StudyResult>& results)
{
    std::vector<std::uint64_t> bits;
    for (const StudyResult& r : results) {
        const std::vector<std::uint64_t> one = bitsOf(r);
        bits.insert(bits.end(), one.begin(), one.end());
    }
    return bits;
}

} // namespace studybits
