// A number's bits: what tests compare when two runs must agree to the last
// bit, and what a failure then prints.
#pragma once

#include <bit>
#include <cstdint>

namespace testbits {

inline std::uint64_t bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

} // namespace testbits
