/*
 * Averages the power of windowed segment transforms line by line and answers the root of the mean.
 * The constructor fixes the size and the window; each segment then becomes a row of magnitudes,
 * whose squares are added to a running sum together with a count. Segments come singly, or in
 * pairs with one of the two transformed on a worker thread. Only the calling thread touches the
 * sum, so it needs no lock.
 */
#include "analysis/spectrumaverage.h"

#include "analysis/fpfaults.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>

SpectrumAverage::SpectrumAverage(const fourier::WindowSpec& window, int N)
{
    m_fft.SetSpectrumSize(N);
    const AppliedWindow applied = windowedtransform::appliedWindow(window, std::size_t(N));
    m_prepared = windowedtransform::preparedWindow(applied, std::size_t(N));
    windowedtransform::applyWindow(m_fft, applied);
    m_weights = m_fft.WindowWeights(applied.ordinal);
    long double sum = 0;
    long double squares = 0;
    for (long double w : m_weights) {
        sum += w;
        squares += w * w;
    }
    // Checked ahead of the noise bandwidth, which divides by the squared sum.
    if (!(sum != 0))
        throw std::invalid_argument("the window's weights sum to zero");
    m_coherentGain = double(sum / N);
    // Weights that are all 1 give a gain of 1 and a bandwidth of N * N / (N * N) = 1 line; uneven
    // weights give a wider one.
    m_noiseBandwidth = double(N * squares / (sum * sum));
    m_power.assign(std::size_t(N / 2 + 1), 0.0L);
    m_lines.assign(m_power.size(), 0.0);
}

// Const, and writes only to the engine and the lines passed in, so two threads may run it at once
// as long as each brings its own pair; m_prepared is only read.
void SpectrumAverage::transformLines(TFastFourier& fft, std::span<const double> segment,
                                     std::span<double> lines) const
{
    windowedtransform::transformPrepared(fft, m_prepared, segment);
    // MagnitudeAt's formula, with its fault check made once for all lines
    // rather than once per line.
    const std::span<const double> points = fft.PointData();
    const std::size_t N = std::size_t(fft.SpectrumSize());
    const auto re = [&](std::size_t p) { return points[2 * p]; };
    const auto im = [&](std::size_t p) { return points[2 * p + 1]; };
    runChecked([&] {
        const long double r0 = re(0);
        const long double i0 = im(0);
        lines[0] = double(std::sqrt(r0 * r0 + i0 * i0) / static_cast<long double>(N));
        for (std::size_t k = 1; k < lines.size(); ++k) {
            const long double cosine = static_cast<long double>(re(k)) + re(N - k);
            const long double sine = static_cast<long double>(im(k)) - im(N - k);
            lines[k] =
                double(std::sqrt(cosine * cosine + sine * sine) / static_cast<long double>(N));
        }
    });
}

// Runs only after a transform has succeeded, so a segment that faults changes neither the sum nor
// the count.
void SpectrumAverage::addLines(std::span<const double> lines)
{
    for (std::size_t k = 0; k < m_power.size(); ++k)
        m_power[k] += static_cast<long double>(lines[k]) * lines[k];
    ++m_count;
}

void SpectrumAverage::add(std::span<const double> segment)
{
    transformLines(m_fft, segment, m_lines);
    addLines(m_lines);
}

// One thread for the whole average, handed a segment at a time: starting a
// thread per pair cost a quarter of a short segment's transform.
class SpectrumAverage::Second
{
public:
    // Keeps a reference to the average, which must therefore stay at its address while the worker
    // exists. The thread starts last, once the engine and the lines it uses are ready.
    explicit Second(const SpectrumAverage& owner) : m_owner(owner)
    {
        m_fft.SetSpectrumSize(owner.m_fft.SpectrumSize());
        windowedtransform::applyWindow(m_fft, owner.m_prepared.window);
        m_lines.assign(owner.m_power.size(), 0.0);
        m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    ~Second()
    {
        {
            // Under the lock, so the thread cannot miss it between its look
            // at the flags and its wait.
            const std::lock_guard lock(m_mutex);
            m_thread.request_stop();
        }
        m_wake.notify_all();
    }

    // Each start needs its finish before the next one, and the segment's memory must live until
    // then, as only a span is kept.
    void start(std::span<const double> segment)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_segment = segment;
            m_busy = true;
            // Cleared so that finish does not rethrow the fault of an earlier segment.
            m_error = nullptr;
        }
        m_wake.notify_all();
    }
    // The lines of the segment started last; rethrows its fault.
    std::span<const double> finish()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return !m_busy; });
        if (m_error)
            std::rethrow_exception(m_error);
        return m_lines;
    }

private:
    void serve(std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [&] { return m_busy || stop.stop_requested(); });
            if (stop.stop_requested())
                return;
            // Unlocked during the transform so that the caller can reach its wait in finish;
            // m_busy keeps the segment and lines the worker's own meanwhile.
            lock.unlock();
            std::exception_ptr error;
            try {
                // Fault flags are the thread's own, so the check is made here.
                m_owner.transformLines(m_fft, m_segment, m_lines);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            m_error = error;
            m_busy = false;
            m_done.notify_all();
        }
    }

    const SpectrumAverage& m_owner;
    TFastFourier m_fft;
    std::vector<double> m_lines;
    std::span<const double> m_segment;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    bool m_busy = false;
    std::exception_ptr m_error;
    // Last: stopped and joined before the rest goes.
    std::jthread m_thread;
};

SpectrumAverage::~SpectrumAverage() = default;

// Adds first and then second, the order two calls of add would use, so the rounding of the sums
// does not depend on which transform ends sooner.
void SpectrumAverage::addPair(std::span<const double> first, std::span<const double> second,
                              const std::function<bool()>& between)
{
    if (!m_second)
        m_second = std::make_unique<Second>(*this);
    m_second->start(second);
    try {
        transformLines(m_fft, first, m_lines);
    } catch (...) {
        // The other transform reads second and writes its lines: it must end
        // before either goes.
        try {
            m_second->finish();
        } catch (...) {
        }
        throw;
    }
    const std::span<const double> other = m_second->finish();
    addLines(m_lines);
    // By now both transforms have ended. If between answers false, the second segment is dropped
    // and the count has risen by one only.
    if (between && !between())
        return;
    addLines(other);
}

void SpectrumAverage::clear()
{
    std::ranges::fill(m_power, 0.0L);
    m_count = 0;
}

std::vector<double> SpectrumAverage::magnitudes() const
{
    std::vector<double> result(m_power.size(), 0.0);
    if (m_count == 0)
        return result;
    // The mean is taken over powers, not magnitudes: lines of 3 and 4 give sqrt((9 + 16) / 2),
    // about 3.54.
    for (std::size_t k = 0; k < m_power.size(); ++k)
        result[k] = double(std::sqrt(m_power[k] / static_cast<long double>(m_count)));
    return result;
}

namespace spectrumaverage {

std::size_t segmentStep(int N, double overlapPercent)
{
    // N = 1024 at 75 percent overlap steps 256 samples. At 100 percent the step would be 0, so it
    // is raised to 1 to keep segments advancing and segmentCount's divisor nonzero.
    const double step = std::round(N * (1 - overlapPercent / 100));
    return std::max<std::size_t>(1, std::size_t(step));
}

std::size_t segmentCount(std::size_t total, int N, std::size_t step)
{
    // The comparison comes first because the unsigned difference would wrap for a short signal.
    // 2048 samples with N = 1024 and step 256 hold 1024 / 256 + 1 = 5 segments; a partial one at
    // the end is not counted.
    return total < std::size_t(N) ? 0 : (total - std::size_t(N)) / step + 1;
}

} // namespace spectrumaverage
