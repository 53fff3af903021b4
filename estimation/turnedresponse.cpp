#include "estimation/turnedresponse.h"

#include "benchcore/fftwsupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// z^(g n) as z^(g kBlock a) z^(g b), n = kBlock a + b: N / kBlock + kBlock
// extended sines and cosines per offset rather than N, each factor
// correctly rounded, so each product is within a few ulps.
constexpr std::size_t kBlock = 256;

std::complex<double> rotation(long double angle)
{
    return {double(std::cos(angle)), double(std::sin(angle))};
}

} // namespace

class TurnedResponse::Plan
{
public:
    // FFTW_ESTIMATE: the same plan, and so the same bits, on every run on
    // one machine.
    explicit Plan(std::size_t size)
        : in(fftwsupport::buffer<fftw_complex>(size)), out(fftwsupport::buffer<fftw_complex>(size)),
          m_plan([&] {
              return fftw_plan_dft_1d(int(size), in.get(), out.get(), FFTW_FORWARD,
                                      FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
          })
    {
    }

    void execute() { fftw_execute(m_plan.get()); }

    fftwsupport::Buffer<fftw_complex> in;
    fftwsupport::Buffer<fftw_complex> out;

private:
    fftwsupport::Plan m_plan;
};

TurnedResponse::TurnedResponse(std::span<const long double> weights) : m_size(weights.size())
{
    if (m_size < 2 || (m_size & (m_size - 1)) != 0)
        throw std::invalid_argument("a turned response needs a power of two of weights");
    long double sum = 0;
    for (const long double w : weights) {
        sum += w;
        m_weights.push_back(double(w));
    }
    m_magnitudeAtZero = double(std::abs(sum));
    if (!(m_magnitudeAtZero > 0))
        throw std::invalid_argument("the window's weights sum to zero");
    m_plan = std::make_unique<Plan>(m_size);
    m_within.resize(std::min(kBlock, m_size));
    m_blocks.resize((m_size + kBlock - 1) / kBlock);
}

TurnedResponse::~TurnedResponse() = default;

void TurnedResponse::turn(double offset)
{
    const long double step =
        -2 * std::numbers::pi_v<long double> * offset / static_cast<long double>(m_size);
    for (std::size_t b = 0; b < m_within.size(); ++b)
        m_within[b] = rotation(step * static_cast<long double>(b));
    for (std::size_t a = 0; a < m_blocks.size(); ++a)
        m_blocks[a] = rotation(step * static_cast<long double>(a * kBlock));
    fftw_complex* in = m_plan->in.get();
    for (std::size_t n = 0; n < m_size; ++n) {
        const std::complex<double> turned =
            m_weights[n] * (m_blocks[n / kBlock] * m_within[n % kBlock]);
        in[n][0] = turned.real();
        in[n][1] = turned.imag();
    }
    m_plan->execute();
}

double TurnedResponse::at(long long j) const
{
    const auto N = static_cast<long long>(m_size);
    const auto index = static_cast<std::size_t>(((j % N) + N) % N);
    const fftw_complex& y = m_plan->out[index];
    return std::hypot(y[0], y[1]) / m_magnitudeAtZero;
}
