// Seeded random input for the property tests. FFTBENCH_FUZZ_STEPS raises the
// step count for a long soak and FFTBENCH_FUZZ_SEED picks another sequence;
// a failure message names the seed and step, so any run can be repeated.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>

namespace fuzz {

inline long long fromEnvironment(const char* name, long long fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return *end == '\0' && value > 0 ? value : fallback;
}

inline long long steps(long long fallback)
{
    return fromEnvironment("FFTBENCH_FUZZ_STEPS", fallback);
}

inline std::uint64_t seed()
{
    return static_cast<std::uint64_t>(fromEnvironment("FFTBENCH_FUZZ_SEED", 20261216));
}

class Source
{
public:
    explicit Source(std::uint64_t seed) : m_random(seed) {}

    // 0 .. n - 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int percent) { return pick(100) < percent; }

    // Any int, with the ends of the range and small values favoured.
    int anyInt()
    {
        switch (pick(6)) {
        case 0:
            return pick(2) ? INT_MAX - pick(3) : INT_MIN + pick(3);
        case 1:
            return std::uniform_int_distribution<int>(INT_MIN, INT_MAX)(m_random);
        case 2:
            return pick(2001) - 1000;
        default:
            return pick(201) - 100;
        }
    }

    // Any double: ordinary, huge, tiny, subnormal, signed zeros, non-finite.
    double anyDouble()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        switch (pick(14)) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return pick(2) ? inf : -inf;
        case 2:
            return pick(2) ? DBL_MAX : -DBL_MAX;
        case 3:
            return (pick(2) ? 1 : -1) * std::numeric_limits<double>::denorm_min() * (1 + pick(4));
        case 4:
            return pick(2) ? 0.0 : -0.0;
        case 5:
            return std::ldexp(uniform(-1, 1), pick(2098) - 1074);
        case 6:
            return 1e15 + 0.125 * pick(4);
        case 7:
            return std::pow(10.0, pick(61) - 30) * (1 + pick(9));
        default:
            return uniform(-1000, 1000);
        }
    }

    double uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }

private:
    std::mt19937_64 m_random;
};

} // namespace fuzz
