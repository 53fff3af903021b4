// A Monte Carlo study of how accurately the measurement panel's estimates
// find the test signal's components in noise: K independent draws of the
// bench's noise at level n, each synthesised once and measured under every
// window of the settings, summarised per window and component as bias and
// RMSE (with standard errors) beside the Cramér–Rao bound. Or the same for a
// tone list (StudySettings::source): its tones are the components, each
// draw its synthesis of DrawKey{seed, d} (noise, random phases), the bounds
// those of its noise (studysource.h).
//
// Reproducible: draw d of a study with seed s always gets the same noise
// (studynoise.h, signalsource.h), draws are tallied in fixed chunks of kChunkDraws in draw
// order and the chunks merged in chunk order, so the results are bit for bit
// the same for any number of threads.
//
// Threads: start() runs the draws on a pool of std::threads, each with its
// own engine. cancel() and progress() may be called from any thread; the
// workers look at the cancel flag before every draw, so they stop within one
// draw (a few milliseconds). wait(), run() and the destructor belong to the
// thread that owns the study; the destructor cancels and joins, so nothing
// outlives the study.
#pragma once

#include "estimation/measurement.h"
#include "studies/studyplan.h"
#include "studies/studyresult.h"
#include "studies/studytally.h"

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class StudyDrawer;

class AccuracyStudy
{
public:
    // Draws per chunk: the unit of work a thread takes and of the fixed
    // reduction order.
    static constexpr int kChunkDraws = 16;

    // Checks the settings and works out what every draw shares: the
    // noise-free signal and each window's figures and response table (some
    // tens of milliseconds for eight windows, shared among as many threads as
    // the draws will use, the calling one among them). Throws
    // std::invalid_argument naming the accepted range for draws outside
    // kMinDraws .. kMaxDraws, noise or harmonic outside 0 .. 100, negative
    // threads, an empty window list, a bench window outside the eight, a
    // designed window's parameter outside its range (the message of
    // fourier::windowSpecWeights), a part that is not a run within the
    // study's chunks, a tone list studysource::toneSource refuses (its
    // message), or settings that leave no component to estimate. A
    // study of a part draws only the part's chunks; its result carries each
    // chunk's tally (StudyResult::chunkTallies).
    explicit AccuracyStudy(StudySettings settings);
    ~AccuracyStudy();
    AccuracyStudy(const AccuracyStudy&) = delete;
    AccuracyStudy& operator=(const AccuracyStudy&) = delete;

    const StudySettings& settings() const { return m_settings; }
    // The components every window is measured on, with their bounds.
    const std::vector<StudyComponent>& components() const { return m_plan.components; }

    // Starts the workers; a study starts once (std::logic_error otherwise).
    // finished, if given, is called once on a worker thread after the last
    // worker stopped and the result is ready; it must not throw, call wait()
    // or destroy the study (post to the owner's thread instead).
    void start(std::function<void()> finished = {});
    void cancel();
    StudyProgress progress() const;
    // True once the result is ready (the workers may still be exiting).
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    // Joins the workers and answers the result; rethrows the first error a
    // worker met (a floating-point fault, memory). std::logic_error before start().
    const StudyResult& wait();
    // start() and wait().
    const StudyResult& run();

    // Indexes of the rows a study can estimate: present and not overlapping.
    // Throws std::invalid_argument, naming each component's reason, when
    // there is none.
    static std::vector<int> estimableComponents(const std::array<ComponentRow, 3>& rows);
    // The same for a tone list's rows (Measurement::toneRows), naming tones.
    static std::vector<int> estimableTones(std::span<const ComponentRow> rows);

private:
    friend class AccuracySweep;
    // As above, starting from another study's window measurements (which
    // depend on the windows alone) instead of working them out again.
    AccuracyStudy(StudySettings settings,
                  std::shared_ptr<const std::vector<Measurement>> measurements);
    std::shared_ptr<const std::vector<Measurement>> windowMeasurements() const
    {
        return m_plan.measurements;
    }
    void plan(std::shared_ptr<const std::vector<Measurement>> measurements);
    void work();
    bool drawChunk(StudyDrawer& drawer, int chunk, StudyTally& tally);
    void deliver(int chunk, std::unique_ptr<StudyTally> tally);
    void fail(std::exception_ptr error);
    void finish();
    int threadCount() const;
    // The tallies' rows: windows x estimators.
    std::size_t rowCount() const { return m_plan.windows.size() * m_plan.estimators.size(); }

    StudySettings m_settings;
    StudyPlan m_plan;
    // The chunks to draw: all of the draws', or the settings' part.
    ChunkRange m_chunks;

    std::atomic<int> m_nextChunk{0};
    std::atomic<int> m_drawsDone{0};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_running{0};

    // Guards the chunks awaiting their turn, the merged total and the error.
    std::mutex m_mutex;
    std::vector<std::unique_ptr<StudyTally>> m_pending;
    int m_merged = 0;
    std::unique_ptr<StudyTally> m_total;
    std::exception_ptr m_error;

    std::function<void()> m_onFinished;
    std::vector<std::thread> m_threads;
    bool m_started = false;
    StudyResult m_result;
};
