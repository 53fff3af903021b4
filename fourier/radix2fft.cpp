#include "fourier/radix2fft.h"

#include "exactmath/cpufeatures.h"
#include "exactmath/extended.h"
#include "fourier/butterfly.h"
#include "fourier/vectorbutterflies.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <utility>

namespace fourier {
namespace {

// Passes whose blocks hold at most this many points run block by block, all of
// them on one block before the next, so that block stays in the cache. Their
// factors, one table of this many (64 KiB), come from two recurrences running
// side by side; a later pass has a single serial one, so a larger block also
// shortens the serial chain of roundings.
constexpr std::size_t kBlockPoints = 4096;
// Later passes take their twiddle factors this many at a time.
constexpr std::size_t kChunkFactors = 64;
// Early passes advance the factor table after at most this many butterflies.
constexpr std::size_t kPieceFactors = 64;

// The twiddle factors e^(i direction 2 pi k / (2 half)) of the pass whose
// butterflies span half points, k = 0, 1, ..., produced by the recurrence.
class TwiddleRecurrence
{
public:
    TwiddleRecurrence() = default;
    TwiddleRecurrence(int direction, std::size_t half)
    {
        if (half < 2)
            return; // a single factor, 1 + 0i, needs no recurrence
        const long double reals = static_cast<long double>(2 * half);
        const double theta = static_cast<double>((direction * exactmath::kTwoPi) / reals);
        const long double halfSine = std::sin(0.5L * theta);
        m_alpha = static_cast<double>((halfSine * halfSine) * -2);
        m_beta = static_cast<double>(std::sin(static_cast<long double>(theta)));
    }

    Twiddle current() const { return m_factor; }

    void advance()
    {
        const long double u = m_factor.u;
        const long double v = m_factor.v;
        m_factor.u = static_cast<double>((u * m_alpha - v * m_beta) + u);
        m_factor.v = static_cast<double>((v * m_alpha + u * m_beta) + v);
    }

    // Stores the next count factors, the first being current(), and leaves the
    // recurrence at the last one stored.
    void take(Twiddle* out, std::size_t count)
    {
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0)
                advance();
            out[k] = m_factor;
        }
    }

private:
    Twiddle m_factor{1.0, 0.0};
    double m_alpha = 0.0;
    double m_beta = 0.0;
};

// The twiddle factors of the passes with half 1, 2, 4, ..., block / 2, the pass
// of half h at entries h .. 2h - 1. Each recurrence is a serial chain of x87
// roundings, so two run side by side: the largest pass, and all smaller passes
// one after the other, which together are as long. The caller spreads the
// steps over the butterflies of the first block, where they overlap with the
// vector work, and completes each pass before using it.
class FactorTable
{
public:
    // Starts the table for blocks of this many points in this direction,
    // with only the largest pass's first factor formed.
    void restart(std::size_t block, int direction)
    {
        m_block = block;
        m_largest = block / 2;
        m_direction = direction;
        m_big = TwiddleRecurrence(direction, m_largest);
        m_small = TwiddleRecurrence(direction, 1);
        m_table[m_largest] = m_big.current();
        const std::size_t passes = std::countr_zero(block);
        // Butterflies of the first block before its last pass.
        m_work = m_largest * (passes > 1 ? passes - 1 : 1);
        m_next = 1;
        m_credit = 0;
    }

    // Whether the table is complete for blocks of this size and direction:
    // every later transform of them finds its factors formed.
    bool serves(std::size_t block, int direction) const
    {
        return block == m_block && direction == m_direction && m_next >= m_largest;
    }

    const Twiddle* pass(std::size_t half) const { return &m_table[half]; }

    // Runs the share of steps that goes with this many butterflies.
    void advanceWith(std::size_t butterflies)
    {
        if (m_next >= m_largest)
            return;
        m_credit += butterflies * m_largest;
        while (m_credit >= m_work && m_next < m_largest) {
            step();
            m_credit -= m_work;
        }
    }

    void completeUpTo(std::size_t half)
    {
        const std::size_t target = half == m_largest ? m_largest : 2 * half;
        while (m_next < target)
            step();
    }

private:
    void step()
    {
        const std::size_t i = m_next++;
        m_big.advance();
        m_table[m_largest + i] = m_big.current();
        if ((i & (i - 1)) == 0)
            m_small = TwiddleRecurrence(m_direction, i);
        else
            m_small.advance();
        m_table[i] = m_small.current();
    }

    std::array<Twiddle, kBlockPoints> m_table;
    std::size_t m_block = 0;
    std::size_t m_largest = 0;
    int m_direction = 0;
    TwiddleRecurrence m_big;
    TwiddleRecurrence m_small;
    std::size_t m_next = 1;
    std::size_t m_work = 1;
    std::size_t m_credit = 0;
};

// The table of this thread's last transform. Its factors depend on the block
// size and direction alone, and forming them is a serial chain of x87
// roundings that costs about a fifth of a 2048-point transform; a program
// that transforms one size again and again (a cycle, a study's draws) forms
// them once. Kept per thread, in static storage, so a transform neither
// allocates nor shares state with another thread.
FactorTable& factorTable(std::size_t block, int direction)
{
    thread_local FactorTable table;
    if (!table.serves(block, direction))
        table.restart(block, direction);
    return table;
}

// The butterfly code for runs of count butterflies: the widest vector kernel
// that the CPU has and the run length allows, else the x87 butterfly.
class ButterflyRunner
{
public:
    explicit ButterflyRunner(ButterflyCode code)
    {
        if (code == ButterflyCode::x87Only)
            return;
        static const bool avx512 = exactmath::cpuHasAvx512();
        static const bool avx2 = exactmath::cpuHasAvx2Fma();
        m_avx512 = avx512 && code != ButterflyCode::upToAvx2;
        m_avx2 = avx2;
    }

    // Whether a vector kernel takes the passes of a small half over blocks of
    // this many points, in runs of 2 kPieceFactors points.
    bool takesSmallPass(std::size_t block, std::size_t half) const
    {
        return m_avx512 && half <= 4 && block % (2 * kPieceFactors) == 0;
    }

    void runSmallPass(double* points, std::size_t count, std::size_t half,
                      const Twiddle* factors) const
    {
        butterflyPassSmallAvx512(points, count, half, factors);
    }

    void run(double* top, double* bottom, const Twiddle* factors, std::size_t count) const
    {
        if (m_avx512 && count % 8 == 0)
            butterflyRunAvx512(top, bottom, factors, count);
        else if (m_avx2 && count % 4 == 0)
            butterflyRunAvx2(top, bottom, factors, count);
        else
            butterflyRunX87(top, bottom, factors, count);
    }

private:
    bool m_avx512 = false;
    bool m_avx2 = false;
};

void bitReversePermute(double* a, std::size_t n)
{
    std::size_t j = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (j > i) {
            std::swap(a[2 * i], a[2 * j]);
            std::swap(a[2 * i + 1], a[2 * j + 1]);
        }
        std::size_t m = n / 2;
        while (m >= 1 && j >= m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
}

// Bits of a bit-reversal tile's row and column index.
constexpr unsigned kTileBits = 4;
// The tiled permutation serves sizes above a block only; they have the bits.
static_assert(kBlockPoints >= (std::size_t(1) << (2 * kTileBits)));

std::size_t reversedBits(std::size_t value, unsigned bits)
{
    std::size_t reversed = 0;
    for (unsigned b = 0; b < bits; ++b, value >>= 1)
        reversed = (reversed << 1) | (value & 1);
    return reversed;
}

// The permutation bitReversePermute makes (moves only, so the same bits),
// for n above a block, where its scattered swaps miss the cache on nearly
// every point. An index of log2 n bits is [a | b | c], a and c of kTileBits
// bits, and its reverse [rev c | rev b | rev a]: the points of one middle
// part b, 16 runs of 16, go to those of rev b, which fit in the first-level
// cache together, and each pair of such tiles is exchanged once.
void bitReverseTiled(double* a, std::size_t n)
{
    const auto bits = static_cast<unsigned>(std::countr_zero(n));
    const unsigned middleBits = bits - 2 * kTileBits;
    const std::size_t side = std::size_t(1) << kTileBits;
    std::array<std::size_t, std::size_t(1) << kTileBits> rev{};
    for (std::size_t i = 0; i < side; ++i)
        rev[i] = reversedBits(i, kTileBits);
    const unsigned high = bits - kTileBits;
    for (std::size_t b = 0; b < (std::size_t(1) << middleBits); ++b) {
        const std::size_t rb = reversedBits(b, middleBits);
        if (rb < b)
            continue;
        for (std::size_t row = 0; row < side; ++row) {
            for (std::size_t column = 0; column < side; ++column) {
                const std::size_t from = (row << high) | (b << kTileBits) | column;
                const std::size_t to = (rev[column] << high) | (rb << kTileBits) | rev[row];
                // A tile exchanged with itself holds each pair twice.
                if (rb != b || from < to) {
                    std::swap(a[2 * from], a[2 * to]);
                    std::swap(a[2 * from + 1], a[2 * to + 1]);
                }
            }
        }
    }
}

// Butterflies of one pass within one block, in pieces so that the factor table
// can advance between them.
void blockPass(double* a, std::size_t start, std::size_t block, std::size_t half,
               FactorTable& table, const ButterflyRunner& runner)
{
    const Twiddle* factors = table.pass(half);
    if (runner.takesSmallPass(block, half)) {
        for (std::size_t t = start; t < start + block; t += 2 * kPieceFactors) {
            runner.runSmallPass(a + 2 * t, 2 * kPieceFactors, half, factors);
            table.advanceWith(kPieceFactors);
        }
        return;
    }
    const std::size_t piece = half < kPieceFactors ? half : kPieceFactors;
    for (std::size_t t = start; t < start + block; t += 2 * half) {
        for (std::size_t k = 0; k < half; k += piece) {
            runner.run(a + 2 * (t + k), a + 2 * (t + k + half), factors + k, piece);
            table.advanceWith(piece);
        }
    }
}

// The passes whose blocks have at most `block` points: each block goes through
// all of them before the next block. The factor table fills during the first.
void earlyPasses(double* a, std::size_t n, std::size_t block, int direction,
                 const ButterflyRunner& runner)
{
    FactorTable& table = factorTable(block, direction);
    for (std::size_t start = 0; start < n; start += block) {
        for (std::size_t half = 1; half < block; half *= 2) {
            table.completeUpTo(half);
            blockPass(a, start, block, half, table, runner);
        }
    }
}

// One later pass: factors are taken a chunk at a time and each chunk is
// applied to every block before the recurrence continues.
void latePass(double* a, std::size_t n, std::size_t half, int direction,
              const ButterflyRunner& runner)
{
    TwiddleRecurrence recurrence(direction, half);
    std::array<Twiddle, kChunkFactors> chunk;
    for (std::size_t first = 0; first < half; first += kChunkFactors) {
        if (first > 0)
            recurrence.advance();
        recurrence.take(chunk.data(), kChunkFactors);
        for (std::size_t t = first; t < n; t += 2 * half)
            runner.run(a + 2 * t, a + 2 * (t + half), chunk.data(), kChunkFactors);
    }
}

// The same pass with its factors formed already: each block in one run.
void latePass(double* a, std::size_t n, std::size_t half, const Twiddle* factors,
              const ButterflyRunner& runner)
{
    for (std::size_t t = 0; t < n; t += 2 * half)
        runner.run(a + 2 * t, a + 2 * (t + half), factors, half);
}

void normalise(double* a, std::size_t n)
{
    const long double size = static_cast<long double>(n);
    for (std::size_t i = 0; i < 2 * n; ++i)
        a[i] = static_cast<double>(a[i] / size);
}

} // namespace

LateFactors::LateFactors(std::size_t n, int direction) : m_size(n), m_direction(direction)
{
    if (!hasLatePasses(n))
        return;
    m_factors.resize(n - kBlockPoints);
    // One unbroken run of each pass's recurrence, as latePass takes it a
    // chunk at a time.
    for (std::size_t half = kBlockPoints; half < n; half *= 2)
        TwiddleRecurrence(direction, half).take(m_factors.data() + (half - kBlockPoints), half);
}

const Twiddle* LateFactors::pass(std::size_t half) const
{
    return m_factors.data() + (half - kBlockPoints);
}

bool hasLatePasses(std::size_t n)
{
    return n > kBlockPoints;
}

std::shared_ptr<const LateFactors> sharedForwardFactors(std::size_t n)
{
    // One entry per size some holder still uses; the engines of a program
    // use a few sizes, so a list is searched.
    static std::mutex mutex;
    static std::vector<std::weak_ptr<const LateFactors>> formed;
    const std::lock_guard lock(mutex);
    std::erase_if(formed, [](const auto& entry) { return entry.expired(); });
    for (const auto& entry : formed)
        if (auto factors = entry.lock(); factors && factors->size() == n)
            return factors;
    auto factors = std::make_shared<const LateFactors>(n, +1);
    formed.push_back(factors);
    return factors;
}

void radix2Transform(std::span<double> points, int direction, ButterflyCode code,
                     const LateFactors* late)
{
    const ButterflyRunner runner(code);
    double* a = points.data();
    const std::size_t n = points.size() / 2;
    if (hasLatePasses(n))
        bitReverseTiled(a, n);
    else
        bitReversePermute(a, n);
    const std::size_t block = n < kBlockPoints ? n : kBlockPoints;
    earlyPasses(a, n, block, direction, runner);
    const bool formed = late && late->size() == n && late->direction() == direction;
    for (std::size_t half = block; half < n; half *= 2) {
        if (formed)
            latePass(a, n, half, late->pass(half), runner);
        else
            latePass(a, n, half, direction, runner);
    }
    if (direction < 0)
        normalise(a, n);
}

} // namespace fourier
