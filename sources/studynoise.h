// The accuracy study's own noise: a counter-based generator, so the draw R of
// sample i in draw d of a study with seed s is a pure function of (s, d, i).
// Which thread synthesises a draw, and in what order, cannot change it, and
// the main window's RandomState is never read or advanced.
//
// Bits: SplitMix64's output function (Steele, Lea and Flood 2014) applied to
// a key and a counter. The seed is mixed into a study key, the draw number
// into a draw key (the SplitMix "split"), and sample i reads the stream
// mix(drawKey + (i + 1) gamma). Two draws' streams could only share values
// when their keys differ by a small multiple of gamma, a chance of about
// draws^2 * N / 2^64 (below 1e-5 for 100,000 draws of 2048 samples).
//
// Values: R is uniform on 0 .. range-1 without bias. A 64-bit value x is
// taken as x mod range only when x >= 2^64 mod range, so every residue has
// the same number of accepted x; a rejected x (a chance below range / 2^64)
// is replaced by the value of the next attempt counter for the same sample.
#pragma once

#include <cstdint>

class StudyNoise
{
public:
    StudyNoise(std::uint64_t seed, std::uint64_t draw)
        : m_key(mix(mix(seed ^ kSeedSalt) + (draw + 1) * kGamma))
    {
    }

    // R for sample index (0-based) uniform on 0 .. range-1; 0 for range <= 1,
    // as the bench's generator answers.
    std::int32_t below(std::uint32_t index, std::int32_t range) const
    {
        if (range <= 1)
            return 0;
        const auto r = std::uint64_t(range);
        const std::uint64_t threshold = (0 - r) % r;
        std::uint64_t attempt = 0;
        std::uint64_t x = bits(index, attempt);
        while (x < threshold)
            x = bits(index, ++attempt);
        return std::int32_t(x % r);
    }

    // SplitMix64's finaliser: a bijection of 64-bit values with full avalanche.
    static constexpr std::uint64_t mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

private:
    static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15u;
    static constexpr std::uint64_t kSeedSalt = 0x5DEECE66Du;

    // Attempts beyond the first are counted in the upper half, so they never
    // meet another sample's first attempt.
    std::uint64_t bits(std::uint32_t index, std::uint64_t attempt) const
    {
        const std::uint64_t counter = (attempt << 32) | index;
        return mix(m_key + (counter + 1) * kGamma);
    }

    std::uint64_t m_key;
};
