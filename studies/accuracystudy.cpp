/*
 * Runs a study of many noisy draws on several threads, with a result that does not depend on the
 * thread count or scheduling. The constructor validates the settings, then plans: windows are
 * prepared, a noise-free signal is measured and the rows that can be estimated are picked. start()
 * launches workers that take chunk numbers from a shared counter, fill one tally per chunk and
 * deliver it for merging in chunk order under m_mutex. The last thread to leave builds the result,
 * which wait() returns after joining the workers. An object runs once, and wait() must follow
 * start().
 */
#include "studies/accuracystudy.h"

#include "benchcore/fpfaults.h"
#include "benchcore/windowedtransform.h"
#include "studies/studydrawer.h"
#include "studies/studysource.h"
#include "studies/studysummary.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace {

void requireRange(const char* what, int value, int low, int high)
{
    if (value < low || value > high)
        throw std::invalid_argument(std::string(what) + " " + std::to_string(value) +
                                    " is outside the accepted range " + std::to_string(low) +
                                    " .. " + std::to_string(high));
}

// Refuses settings by throwing std::invalid_argument before any work is done. The draws are
// checked first, since the chunk count below is computed from them.
void validate(const StudySettings& s)
{
    requireRange("The number of draws", s.draws, study::kMinDraws, study::kMaxDraws);
    requireRange("The noise level", s.noise, 0, testsignal::kMaxRange);
    requireRange("The harmonic", s.harmonic, 0, testsignal::kMaxRange);
    if (s.threads < 0)
        throw std::invalid_argument("The number of threads " + std::to_string(s.threads) +
                                    " is negative; 0 asks for one per core");
    if (s.windows.empty())
        throw std::invalid_argument("The study needs at least one window");
    if (s.estimators.empty())
        throw std::invalid_argument("The study needs at least one estimator");
    // Only windows of the Bench family are held to the ordinals below fwUserDef; other families
    // pass through unchecked here.
    for (const fourier::WindowSpec& window : s.windows)
        if (window.family == fourier::WindowFamily::Bench &&
            window.bench >= TFastFourierWgtWin::fwUserDef)
            throw std::invalid_argument("A bench window of the study is one of the eight "
                                        "ordinals 0 .. 7, not " +
                                        std::to_string(int(window.bench)));
    // Rounds up, so a last, shorter chunk counts too: were kChunkDraws 100, 250 draws would give
    // (250 + 99) / 100 = 3 chunks. A part is half-open, and first == end is accepted as an empty
    // run.
    const int chunks = (s.draws + AccuracyStudy::kChunkDraws - 1) / AccuracyStudy::kChunkDraws;
    if (s.part && (s.part->first < 0 || s.part->first > s.part->end || s.part->end > chunks))
        throw std::invalid_argument("The chunks " + std::to_string(s.part->first) + " .. " +
                                    std::to_string(s.part->end - 1) +
                                    " of the study are not a run within its chunks 0 .. " +
                                    std::to_string(chunks - 1));
}

// Each window's measurement of the noise-free signal of plan, whose figures
// and response table cost more than a hundred draws, on this many threads
// (the calling one among them): each takes the next window not yet taken. A
// thread that cannot be started leaves its share to the others.
std::vector<Measurement> measureWindows(const StudyPlan& plan, int threads)
{
    std::vector<Measurement> measured(plan.windows.size());
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::exception_ptr error;
    const auto work = [&] {
        try {
            runChecked([&] {
                // Each thread has its own drawer, and one synthesis serves all the windows that
                // thread measures.
                StudyDrawer drawer(plan);
                drawer.synthesise(0);
                for (std::size_t w = next++; w < measured.size(); w = next++)
                    measured[w] = drawer.measure(w);
            });
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!error)
                error = std::current_exception();
            // Moves the counter past the end so the other threads stop once their current window
            // is done. Only the first error is kept.
            next = measured.size();
        }
    };
    {
        // The inner scope matters: the jthreads join at its closing brace, so error and measured
        // are read only after all helpers have ended.
        std::vector<std::jthread> helpers;
        try {
            // Starts at 1 because the calling thread works too. With threads at 0, as for an empty
            // part, the caller still measures every window alone.
            for (int t = 1; t < threads; ++t)
                helpers.emplace_back(work);
        } catch (const std::system_error&) {
        }
        work();
    }
    if (error)
        std::rethrow_exception(error);
    return measured;
}

// How a refusal names the rows it leaves out.
struct RowWords
{
    // One row ("component 2"), what the rows are of, and why an absent one is.
    const char* noun;
    const char* ofWhat;
    const char* absent;
};
constexpr RowWords kComponentWords{"component", "the test signal", "is absent"};
constexpr RowWords kToneWords{"tone", "the list", "has amplitude 0"};

// Indices are 0-based and the text 1-based: index 1 with overlapsWith 2 reads "component 2
// overlaps component 3". A negative overlapsWith stands for the row's own mirror.
std::string rowReason(const RowWords& words, int index, const ComponentRow& row)
{
    const std::string name = std::string(words.noun) + " ";
    std::string reason = name + std::to_string(index + 1);
    if (row.state == ComponentRow::State::Absent)
        return reason + " " + words.absent;
    if (row.overlapsWith < 0)
        return reason + " overlaps its own mirror";
    return reason + " overlaps " + name + std::to_string(row.overlapsWith + 1);
}

// The rows a study can estimate, present and not overlapping; else throws
// naming each row's reason.
std::vector<int> estimable(std::span<const ComponentRow> rows, const RowWords& words)
{
    // Holds the 0-based row indices in ascending order. The reasons gathered beside them are used
    // only if this stays empty.
    std::vector<int> estimable;
    std::string reasons;
    for (int c = 0; c < int(rows.size()); ++c) {
        const ComponentRow& row = rows[std::size_t(c)];
        const bool excluded = row.state == ComponentRow::State::Absent ||
                              row.state == ComponentRow::State::Overlapping;
        if (!excluded)
            estimable.push_back(c);
        else
            reasons += (reasons.empty() ? "" : "; ") + rowReason(words, c, row);
    }
    if (estimable.empty())
        throw std::invalid_argument(std::string("No ") + words.noun + " of " + words.ofWhat +
                                    " can be estimated: " + reasons);
    return estimable;
}

} // namespace

AccuracyStudy::AccuracyStudy(StudySettings settings) : AccuracyStudy(std::move(settings), nullptr)
{
}

// The order here is fixed: validate() guards the chunk arithmetic, plan() needs m_chunks through
// threadCount(), and m_total can be sized only once plan() has found the components. Null
// measurements make plan() measure the windows itself.
AccuracyStudy::AccuracyStudy(StudySettings settings,
                             std::shared_ptr<const std::vector<Measurement>> measurements)
    : m_settings(std::move(settings))
{
    validate(m_settings);
    m_chunks = m_settings.part ? *m_settings.part
                               : ChunkRange{0, (m_settings.draws + kChunkDraws - 1) / kChunkDraws};
    m_nextChunk.store(m_chunks.first);
    plan(std::move(measurements));
    m_pending.resize(std::size_t(m_chunks.size()));
    m_total = std::make_unique<StudyTally>(rowCount(), m_plan.components.size());
}

// The workers use this object's members, so they must be joined before it goes. Cancelling first
// limits the wait to the draws in progress.
AccuracyStudy::~AccuracyStudy()
{
    cancel();
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

std::vector<int> AccuracyStudy::estimableComponents(const std::array<ComponentRow, 3>& rows)
{
    return estimable(rows, kComponentWords);
}

std::vector<int> AccuracyStudy::estimableTones(std::span<const ComponentRow> rows)
{
    return estimable(rows, kToneWords);
}

// The noise-free part of the signal (of the bench's), and the components the
// measurement panel estimates for these settings, taken from a Measurement
// of the noise-free signal so the study excludes exactly what the panel
// does. A tone list's rows are placed by their lines alone, so its first
// draw serves.
void AccuracyStudy::plan(std::shared_ptr<const std::vector<Measurement>> measurements)
{
    m_plan.measurements = std::move(measurements);
    m_plan.noise = m_settings.noise;
    m_plan.harmonic = m_settings.source ? 0 : m_settings.harmonic;
    m_plan.seed = m_settings.seed;
    m_plan.windows = m_settings.windows;
    m_plan.estimators = m_settings.estimators;
    if (m_settings.source) {
        m_plan.source = std::make_shared<const signalsource::ToneSource>(
            studysource::toneSource(*m_settings.source));
        m_plan.tones = m_plan.source->tones();
    }
    const auto n = std::size_t(m_plan.size());
    for (const fourier::WindowSpec& window : m_plan.windows)
        m_plan.prepared.push_back(
            windowedtransform::preparedWindow(windowedtransform::appliedWindow(window, n), n));
    if (!m_plan.source) {
        m_plan.waves.resize(n);
        runChecked([&] { testsignal::fillWaves(1, m_plan.harmonic, m_plan.waves); });
    }
    // A copy with the noise at 0, used for choosing components; m_plan itself keeps the real noise
    // level for the draws.
    StudyPlan noiseFree = m_plan;
    noiseFree.noise = 0;
    if (!m_plan.measurements)
        m_plan.measurements = std::make_shared<std::vector<Measurement>>(
            measureWindows(noiseFree, std::min(threadCount(), int(m_plan.windows.size()))));
    // The copy was taken before the measurements existed, so they have to be handed to it before
    // the drawer is made.
    noiseFree.measurements = m_plan.measurements;
    runChecked([&] {
        StudyDrawer drawer(noiseFree);
        drawer.synthesise(0);
        // The first window alone decides which components are estimated, and that choice then
        // holds for every window.
        const Measurement& measured = drawer.measure(0);
        if (m_plan.source) {
            const double variance = studysource::noiseVariance(*m_settings.source);
            for (const int t : estimableTones(measured.toneRows()))
                m_plan.components.push_back(
                    studysource::component(*m_plan.source, *m_settings.source, t, variance));
            return;
        }
        for (const int c : estimableComponents(measured.rows()))
            m_plan.components.push_back(studysummary::component(c, m_plan.harmonic, m_plan.noise));
    });
}

// finished is called once, on whichever thread leaves last: usually a worker, but the caller
// itself when there are no chunks. It must not call wait() or destroy the study, as a worker would
// then join itself.
void AccuracyStudy::start(std::function<void()> finished)
{
    if (m_started)
        throw std::logic_error("An accuracy study runs only once");
    m_started = true;
    m_onFinished = std::move(finished);
    const int threads = threadCount();
    if (threads == 0) {
        finish();
        return;
    }
    // Set to the full count before the first launch; counting up per thread would let a quick
    // worker reach zero and finish while others were still being started.
    m_running.store(threads);
    for (int t = 0; t < threads; ++t) {
        try {
            m_threads.emplace_back([this] { work(); });
        } catch (...) {
            // The workers that did start stop at once; whoever leaves last
            // (perhaps this thread, for the ones never started) finishes.
            cancel();
            // Takes off the threads never started. With 4 wanted and the third failing, t is 2 and
            // 2 is subtracted: if the counter stood at 2, both workers had already left and this
            // thread finishes; otherwise the last worker does.
            if (m_running.fetch_sub(threads - t) == threads - t)
                finish();
            throw;
        }
    }
}

int AccuracyStudy::threadCount() const
{
    // hardware_concurrency() may answer 0 when the count is unknown, hence the floor of 1. The
    // result is capped by the chunks, so 16 cores with 5 chunks give 5 threads, and an empty part
    // gives 0.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int wanted = m_settings.threads > 0 ? m_settings.threads : cores;
    return std::min(wanted, m_chunks.size());
}

// Only raises the flag and returns at once; workers look at it before each draw.
void AccuracyStudy::cancel()
{
    m_cancel.store(true);
}

StudyProgress AccuracyStudy::progress() const
{
    // Counts draws as they are made, including those of chunks later dropped, so after a cancel it
    // can exceed the result's drawsUsed.
    return {m_drawsDone.load(std::memory_order_relaxed),
            studysummary::drawsIn(m_chunks, m_settings.draws)};
}

const StudyResult& AccuracyStudy::wait()
{
    if (!m_started)
        throw std::logic_error("An accuracy study is waited for only after it started");
    // Joining makes the workers' writes visible, so m_error and m_result are read without the
    // mutex. Threads already joined are skipped, so wait() may be called again.
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
    if (m_error)
        std::rethrow_exception(m_error);
    return m_result;
}

const StudyResult& AccuracyStudy::run()
{
    start();
    return wait();
}

void AccuracyStudy::work()
{
    try {
        StudyDrawer drawer(m_plan);
        // The increment hands each chunk to one worker; at the end each worker merely steps the
        // counter past the range.
        for (int chunk = m_nextChunk++; chunk < m_chunks.end; chunk = m_nextChunk++) {
            auto tally = std::make_unique<StudyTally>(rowCount(), m_plan.components.size());
            // A partly filled tally is dropped, never merged, so the total holds whole chunks
            // only.
            if (!drawChunk(drawer, chunk, *tally))
                break;
            deliver(chunk, std::move(tally));
        }
    } catch (...) {
        fail(std::current_exception());
    }
    if (m_running.fetch_sub(1) == 1)
        finish();
}

// False when cancelled before the chunk's last draw.
bool AccuracyStudy::drawChunk(StudyDrawer& drawer, int chunk, StudyTally& tally)
{
    // Draw numbers count from the start of the whole study, not of the part, so a chunk has the
    // same draws whichever part it is run in.
    const int first = chunk * kChunkDraws;
    const int end = std::min(first + kChunkDraws, m_settings.draws);
    for (int d = first; d < end; ++d) {
        if (m_cancel.load(std::memory_order_relaxed))
            return false;
        drawer.draw(std::uint64_t(d), tally);
        m_drawsDone.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

// Chunks finish in any order; each is merged only after all before it, so
// the total is the same sum in the same order whatever the threads did.
void AccuracyStudy::deliver(int chunk, std::unique_ptr<StudyTally> tally)
{
    const std::lock_guard lock(m_mutex);
    m_pending[std::size_t(chunk - m_chunks.first)] = std::move(tally);
    // If chunk 2 arrives first it waits; chunk 0 is then merged alone, and the arrival of chunk 1
    // merges both 1 and 2.
    while (m_merged < m_chunks.size() && m_pending[std::size_t(m_merged)]) {
        const StudyTally& next = *m_pending[std::size_t(m_merged)];
        m_total->merge(next);
        if (m_settings.part)
            m_result.chunkTallies.push_back(next);
        m_pending[std::size_t(m_merged)].reset();
        ++m_merged;
    }
}

void AccuracyStudy::fail(std::exception_ptr error)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_error)
            m_error = error;
    }
    // The other workers stop at their next draw, since wait() will rethrow the error instead of
    // returning a result.
    m_cancel.store(true);
}

void AccuracyStudy::finish()
{
    try {
        const std::lock_guard lock(m_mutex);
        // Drops chunks stranded behind a gap: with 0, 1 and 3 delivered but 2 cancelled, m_merged
        // is 2 and chunk 3 is not used.
        m_pending.clear();
        m_result.noise = m_settings.source ? studysource::level(*m_settings.source) : m_plan.noise;
        m_result.harmonic = m_plan.harmonic;
        m_result.source = m_settings.source;
        m_result.draws = m_settings.draws;
        m_result.drawsUsed =
            studysummary::drawsIn({m_chunks.first, m_chunks.first + m_merged}, m_settings.draws);
        // Judged by what was merged, not by the flag, so a cancel arriving after the last chunk
        // leaves the study complete.
        m_result.cancelled = m_merged < m_chunks.size();
        m_result.windows =
            studysummary::windows(m_plan.windows, m_plan.estimators, m_plan.components, *m_total);
        if (m_settings.part)
            m_result.part = {m_chunks.first, m_chunks.first + m_merged};
    } catch (...) {
        // The lock was released on leaving the try block, so fail() can take the same mutex.
        fail(std::current_exception());
    }
    // Set after the result is written and before the callback, also when an error occurred.
    m_finished.store(true, std::memory_order_release);
    if (m_onFinished)
        m_onFinished();
}
