#include "sources/spectrumaverage.h"

#include "benchcore/fftwsupport.h"
#include "benchcore/fpfaults.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>

namespace {

// Whether every value is zero or within low .. high in magnitude (a NaN is
// not), two at a time: tested one by one, as the compiler leaves a
// comparison, it cost as much as all the fast transform's own work on the
// lines.
bool allZeroOrWithin(std::span<const double> values, double low, double high)
{
    const __m128d zero = _mm_setzero_pd();
    const __m128d lowest = _mm_set1_pd(low);
    const __m128d highest = _mm_set1_pd(high);
    const __m128d sign = _mm_set1_pd(-0.0);
    __m128d outside = zero;
    std::size_t k = 0;
    for (; k + 2 <= values.size(); k += 2) {
        const __m128d v = _mm_andnot_pd(sign, _mm_loadu_pd(values.data() + k));
        const __m128d out = _mm_or_pd(_mm_cmpnge_pd(v, lowest), _mm_cmpnle_pd(v, highest));
        outside = _mm_or_pd(outside, _mm_and_pd(out, _mm_cmpneq_pd(v, zero)));
    }
    bool within = _mm_movemask_pd(outside) == 0;
    for (; k < values.size(); ++k) {
        const double v = std::abs(values[k]);
        within = within && (v == 0 || (v >= low && v <= high));
    }
    return within;
}

// values[k] = sqrt(values[k]) * scale for values never negative, two at a
// time (the library call a lone square root makes for errno's sake keeps the
// compiler from doing so).
void rootsScaled(std::span<double> values, double scale)
{
    const __m128d factor = _mm_set1_pd(scale);
    std::size_t k = 0;
    for (; k + 2 <= values.size(); k += 2)
        _mm_storeu_pd(values.data() + k,
                      _mm_mul_pd(_mm_sqrt_pd(_mm_loadu_pd(values.data() + k)), factor));
    for (; k < values.size(); ++k)
        values[k] = std::sqrt(values[k]) * scale;
}

} // namespace

struct SpectrumAverage::Worker
{
    // The buffers the fast transform of N points works in.
    void makeFastBuffers(std::size_t N)
    {
        in = fftwsupport::buffer<double>(N);
        out = fftwsupport::buffer<fftw_complex>(N / 2 + 1);
    }

    TFastFourier fft;
    fftwsupport::Buffer<double> in;
    fftwsupport::Buffer<fftw_complex> out;
};

// FFTW_ESTIMATE: the same plan on every run on one machine, so an average
// reads the same whichever thread took which segment and in the window and
// on the command line alike, and making it costs no trial transforms.
class SpectrumAverage::FastPlan
{
public:
    FastPlan(int N, Worker& worker)
        : m_plan([&] {
              return fftw_plan_dft_r2c_1d(N, worker.in.get(), worker.out.get(),
                                          FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
          })
    {
    }

    void execute(Worker& worker) const
    {
        fftw_execute_dft_r2c(m_plan.get(), worker.in.get(), worker.out.get());
    }

private:
    fftwsupport::Plan m_plan;
};

SpectrumAverage::SpectrumAverage(const fourier::WindowSpec& window, int N,
                                 SegmentTransform transform)
    : m_transform(transform), m_worker(std::make_unique<Worker>())
{
    TFastFourier& fft = m_worker->fft;
    fft.SetSpectrumSize(N);
    m_size = fft.SpectrumSize();
    const AppliedWindow applied = windowedtransform::appliedWindow(window, std::size_t(N));
    m_prepared = windowedtransform::preparedWindow(applied, std::size_t(N));
    windowedtransform::applyWindow(fft, applied);
    m_weights = fft.WindowWeights(applied.ordinal);
    long double sum = 0;
    long double squares = 0;
    for (long double w : m_weights) {
        sum += w;
        squares += w * w;
    }
    if (!(sum != 0))
        throw std::invalid_argument("the window's weights sum to zero");
    m_coherentGain = double(sum / N);
    m_noiseBandwidth = double(N * squares / (sum * sum));
    m_power.assign(std::size_t(N / 2 + 1), 0.0L);
    m_lines.assign(m_power.size(), 0.0);
    if (m_transform == SegmentTransform::fast) {
        m_fastPower.assign(m_power.size(), 0.0);
        m_fastWeights.assign(m_weights.begin(), m_weights.end());
        m_worker->makeFastBuffers(std::size_t(N));
        m_plan = std::make_unique<FastPlan>(N, *m_worker);
    }
}

void SpectrumAverage::transformLines(Worker& worker, std::span<const double> segment,
                                     std::span<double> lines) const
{
    if (m_transform == SegmentTransform::fast && transformFast(worker, segment, lines))
        return;
    transformExactly(worker.fft, segment, lines);
}

void SpectrumAverage::transformExactly(TFastFourier& fft, std::span<const double> segment,
                                       std::span<double> lines) const
{
    windowedtransform::transformPrepared(fft, m_prepared, segment);
    // MagnitudeAt's formula, with its fault check made once for all lines
    // rather than once per line.
    const std::span<const double> points = fft.PointData();
    const std::size_t N = std::size_t(fft.SpectrumSize());
    const auto re = [&](std::size_t p) { return points[2 * p]; };
    const auto im = [&](std::size_t p) { return points[2 * p + 1]; };
    // N is a power of two, so dividing by it and multiplying by its inverse
    // are both exact: the same bits, without a division per line.
    const long double inverse = 1.0L / static_cast<long double>(N);
    runChecked([&] {
        const long double r0 = re(0);
        const long double i0 = im(0);
        lines[0] = double(std::sqrt(r0 * r0 + i0 * i0) * inverse);
        for (std::size_t k = 1; k < lines.size(); ++k) {
            const long double cosine = static_cast<long double>(re(k)) + re(N - k);
            const long double sine = static_cast<long double>(im(k)) - im(N - k);
            lines[k] = double(std::sqrt(cosine * cosine + sine * sine) * inverse);
        }
    });
}

bool SpectrumAverage::transformFast(Worker& worker, std::span<const double> segment,
                                    std::span<double> lines) const
{
    const std::size_t N = std::size_t(m_size);
    if (segment.size() != N)
        throw std::invalid_argument("a segment needs one sample per point");
    double* in = worker.in.get();
    const double* weights = m_fastWeights.data();
    const double* samples = segment.data();
    for (std::size_t i = 0; i < N; ++i)
        in[i] = weights[i] * samples[i];
    m_plan->execute(worker);
    const fftw_complex* out = worker.out.get();
    // For real samples X(N - k) is X(k)'s conjugate, so the engine's
    // |X(k) + conj X(N - k)| / N is 2 |X(k)| / N, and |X(0)| / N at line 0.
    // Line by line in double, the range checked once for all: parts of
    // these magnitudes, or zero, have squares and sums of squares that keep
    // every bit in double. An infinity or a NaN among the samples reaches
    // X(0), their sum, at least.
    constexpr double kLow = 0x1p-450;
    constexpr double kHigh = 0x1p+499;
    const auto within = [&](double part) {
        return part == 0 || (std::abs(part) >= kLow && std::abs(part) <= kHigh);
    };
    const double scale = 2.0 / double(N);
    const bool inRange =
        allZeroOrWithin(std::span<const double>(&out[0][0], 2 * lines.size()), kLow, kHigh);
    for (std::size_t k = 0; k < lines.size(); ++k)
        lines[k] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
    rootsScaled(lines, scale);
    if (!inRange) {
        // Powers that underflow lose bits and overflowing ones are lost:
        // those lines again in extended precision.
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const double re = out[k][0];
            const double im = out[k][1];
            if (within(re) && within(im))
                continue;
            const long double wide =
                static_cast<long double>(re) * re + static_cast<long double>(im) * im;
            lines[k] = double(std::sqrt(wide) * scale);
            if (!std::isfinite(lines[k]))
                return false;
        }
    }
    // Halving is exact: line 0 as if scaled by 1 / N.
    lines[0] *= 0.5;
    return true;
}

void SpectrumAverage::addLines(std::span<const double> lines)
{
    if (m_transform == SegmentTransform::fast) {
        // Summed in double where every square is comfortably in its range
        // (extended sums cost as much as the fast transform itself), and in
        // extended precision otherwise.
        if (allZeroOrWithin(lines, 0x1p-500, 0x1p+500)) {
            for (std::size_t k = 0; k < m_fastPower.size(); ++k)
                m_fastPower[k] += lines[k] * lines[k];
            ++m_count;
            return;
        }
    }
    for (std::size_t k = 0; k < m_power.size(); ++k)
        m_power[k] += static_cast<long double>(lines[k]) * lines[k];
    ++m_count;
}

void SpectrumAverage::add(std::span<const double> segment)
{
    transformLines(*m_worker, segment, m_lines);
    addLines(m_lines);
}

// One thread for the whole average, handed segments as they come: starting a
// thread per pair cost a quarter of a short segment's transform. Segment i
// of a run waits in slot i % kSegmentsInFlight until its lines are added;
// the thread and the caller each take the next segment nobody has started,
// so neither waits while a handed segment is left.
class SpectrumAverage::Second
{
public:
    explicit Second(const SpectrumAverage& owner) : m_owner(owner)
    {
        m_worker.fft.SetSpectrumSize(owner.m_size);
        windowedtransform::applyWindow(m_worker.fft, owner.m_prepared.window);
        if (owner.m_transform == SegmentTransform::fast)
            m_worker.makeFastBuffers(std::size_t(owner.m_size));
        for (Slot& slot : m_slots)
            slot.lines.assign(owner.m_power.size(), 0.0);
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

    // Begins a run: segments are counted from 0 again. The last run must
    // have settled.
    void restart()
    {
        const std::lock_guard lock(m_mutex);
        m_handed = 0;
        m_started = 0;
    }

    // Hands over the run's next segment; its slot must be free (its lines
    // taken, or never handed).
    void hand(std::span<const double> segment)
    {
        {
            const std::lock_guard lock(m_mutex);
            Slot& slot = m_slots[m_handed % kSegmentsInFlight];
            slot.segment = segment;
            slot.done = false;
            slot.error = nullptr;
            ++m_handed;
        }
        m_wake.notify_one();
    }

    // The lines of the run's segment index, once handed; until they are
    // ready the caller transforms segments nobody has started on fft. It
    // leaves the thread the last one waiting, unless that is index itself:
    // the caller also sums the lines and hands the segments out, so the
    // thread, given the work, ends the run sooner.
    // Rethrows the segment's fault.
    std::span<const double> lines(std::size_t index, Worker& worker)
    {
        std::unique_lock lock(m_mutex);
        const Slot& slot = m_slots[index % kSegmentsInFlight];
        const auto mayTake = [&] {
            return m_started < m_handed && (m_started == index || m_handed - m_started > 1);
        };
        while (!slot.done) {
            if (mayTake())
                transformNext(lock, worker);
            else
                m_done.wait(lock, [&] { return slot.done || mayTake(); });
        }
        if (slot.error)
            std::rethrow_exception(slot.error);
        return slot.lines;
    }

    // Starts none of the segments left and waits until the thread is done
    // with the one it works on: then no segment is read any more.
    void settle()
    {
        std::unique_lock lock(m_mutex);
        m_started = m_handed;
        m_done.wait(lock, [this] { return !m_working; });
    }

private:
    struct Slot
    {
        std::span<const double> segment;
        std::vector<double> lines;
        bool done = false;
        std::exception_ptr error;
    };

    void serve(std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [&] { return m_started < m_handed || stop.stop_requested(); });
            if (stop.stop_requested())
                return;
            m_working = true;
            transformNext(lock, m_worker);
            m_working = false;
            m_done.notify_all();
        }
    }

    // Called and left with the lock held, while a handed segment is not
    // started yet.
    void transformNext(std::unique_lock<std::mutex>& lock, Worker& worker)
    {
        Slot& slot = m_slots[m_started++ % kSegmentsInFlight];
        lock.unlock();
        std::exception_ptr error;
        try {
            // Fault flags are each thread's own, so the check is made here.
            m_owner.transformLines(worker, slot.segment, slot.lines);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        slot.error = error;
        slot.done = true;
    }

    const SpectrumAverage& m_owner;
    Worker m_worker;
    std::array<Slot, kSegmentsInFlight> m_slots;
    // Segments of the run handed over, and started by either thread.
    std::size_t m_handed = 0;
    std::size_t m_started = 0;
    // Whether the thread transforms a segment.
    bool m_working = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    // Last: stopped and joined before the rest goes.
    std::jthread m_thread;
};

SpectrumAverage::~SpectrumAverage() = default;

// The second thread, settled when a run ends in any way, so that no segment
// is read after it.
class SpectrumAverage::Run
{
public:
    explicit Run(SpectrumAverage& average)
    {
        if (!average.m_second)
            average.m_second = std::make_unique<Second>(average);
        m_second = average.m_second.get();
        m_second->restart();
    }
    ~Run() { m_second->settle(); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Second& second() const { return *m_second; }

private:
    Second* m_second;
};

void SpectrumAverage::addPair(std::span<const double> first, std::span<const double> second,
                              const std::function<bool()>& between)
{
    const Run run(*this);
    run.second().hand(second);
    transformLines(*m_worker, first, m_lines);
    const std::span<const double> other = run.second().lines(0, *m_worker);
    addLines(m_lines);
    if (between && !between())
        return;
    addLines(other);
}

bool SpectrumAverage::addSegments(std::size_t count, const SegmentAt& segmentAt,
                                  const std::function<bool()>& told)
{
    if (count == 1) {
        // Not worth a second engine.
        add(segmentAt(0));
        return !told || told();
    }
    const Run run(*this);
    std::size_t handed = 0;
    for (std::size_t next = 0; next < count; ++next) {
        for (; handed < count && handed < next + kSegmentsInFlight; ++handed)
            run.second().hand(segmentAt(handed));
        addLines(run.second().lines(next, *m_worker));
        if (told && !told())
            return false;
    }
    return true;
}

void SpectrumAverage::clear()
{
    std::ranges::fill(m_power, 0.0L);
    std::ranges::fill(m_fastPower, 0.0);
    m_count = 0;
}

std::vector<double> SpectrumAverage::magnitudes() const
{
    std::vector<double> result(m_power.size(), 0.0);
    if (m_count == 0)
        return result;
    for (std::size_t k = 0; k < m_power.size(); ++k)
        result[k] = double(std::sqrt(power(k) / static_cast<long double>(m_count)));
    return result;
}

namespace spectrumaverage {

std::size_t segmentStep(int N, double overlapPercent)
{
    const double step = std::round(N * (1 - overlapPercent / 100));
    return std::max<std::size_t>(1, std::size_t(step));
}

std::size_t segmentCount(std::size_t total, int N, std::size_t step)
{
    return total < std::size_t(N) ? 0 : (total - std::size_t(N)) / step + 1;
}

} // namespace spectrumaverage
