// A window's response at every whole number of lines from one fractional
// offset, from one transform: with z = e^(-2 pi i / N),
//   W(j + g) = sum w[n] z^((j + g) n) = sum (w[n] z^(g n)) z^(j n),
// the N-point transform of the weights turned by g, at line j. The tone
// finder weighs a found tone's leakage over 65 lines at each of its sites
// (the tone and its image); for long windows that is one transform in
// double (FFTW) instead of 65 extended-precision sums of N terms each.
//
// Each value lies within about 1e-15 of |W(0)| of the extended sum
// (fourier::windowResponse; tested), far below any side lobe the finder
// weighs against a noise floor.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

class TurnedResponse
{
public:
    // weights: N of them, N a power of two, not summing to zero (as the
    // tone finder's). Throws std::invalid_argument otherwise.
    explicit TurnedResponse(std::span<const long double> weights);
    ~TurnedResponse();
    TurnedResponse(const TurnedResponse&) = delete;
    TurnedResponse& operator=(const TurnedResponse&) = delete;

    // Works out |W(j + offset)| / |W(0)| for every whole j; offset within
    // half a line (|offset| <= 0.5).
    void turn(double offset);
    // After turn(offset): |W(j + offset)| / |W(0)|, j any whole number
    // (the response repeats every N lines).
    double at(long long j) const;

private:
    class Plan;

    std::size_t m_size;
    std::vector<double> m_weights;
    double m_magnitudeAtZero;
    std::unique_ptr<Plan> m_plan;
    // Rotations by offset: z^(g b) for b below kBlock, z^(g kBlock a) per
    // block a.
    std::vector<std::complex<double>> m_within;
    std::vector<std::complex<double>> m_blocks;
};
