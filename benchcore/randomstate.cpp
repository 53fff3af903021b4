/*
 * Steps one process-wide state, wrapping modulo 2^32, and scales it by taking the product's high
 * half.
 */
#include "benchcore/randomstate.h"

std::uint32_t RandomState = RandomStartValue;

std::int32_t RandomBelow(std::int32_t Range)
{
    RandomState = RandomState * 134775813u + 1u;
    const std::uint64_t product =
        std::uint64_t(RandomState) * std::uint64_t(static_cast<std::uint32_t>(Range));
    return static_cast<std::int32_t>(product >> 32);
}
