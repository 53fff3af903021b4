// The ratio estimator's response tables (ToneEstimator) of the bench's eight
// windows at the test signal's size, worked out when the program is built
// (ratiotablemaker) by the very function that works them out at run time,
// so they hold the same bits. Every run of a study, and a shard of one above
// all, would otherwise spend tens of milliseconds filling them again before
// its first hundred draws are done.
//
// A table is found by its weights' size and a fingerprint of their bits, so
// that weights formed any other way, or of another size, are worked out as
// before rather than matched by name.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace ratiotables {

// Entries per line of offset: a table holds the responses at j / kEntriesPerLine,
// j = 0 .. kEntriesPerLine.
inline constexpr int kEntriesPerLine = 512;
using Entries = std::array<double, kEntriesPerLine + 1>;

struct Tabled
{
    std::size_t size;
    std::uint64_t fingerprint;
    Entries entries;
};

// FNV-1a over the ten bytes that hold each weight's value (sign, exponent
// and 64-bit significand; the rest of a long double's storage is padding).
inline std::uint64_t fingerprint(std::span<const long double> weights)
{
    static_assert(std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10,
                  "weights are x87 extended precision");
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const long double w : weights) {
        const auto bytes = std::bit_cast<std::array<unsigned char, sizeof(long double)>>(w);
        for (std::size_t b = 0; b < 10; ++b) {
            hash ^= bytes[b];
            hash *= 0x100000001b3ULL;
        }
    }
    return hash;
}

// The table built for these weights, or null when none was.
const Entries* find(std::span<const long double> weights);

// The tables the build made (in the source ratiotablemaker writes); a table
// of size 0 matches no weights.
std::span<const Tabled> built();

} // namespace ratiotables
