// Recordings: a file read, averaged and searched for tones, as measure
// --input --average does it, in this process.
//
// BM_RecordingAverage: one minute of 48 kHz mono 24-bit WAV (two tones and
// noise, written once to a temporary file outside the timing), N = 65536,
// Cos2, 50 % overlap: open, read, Welch average (86 segments) and the tones
// found. Real time; the goal is 0.5 s on two cores. /1 transforms the
// segments as measure does (FFTW, as an average takes them); /0 with the
// bench's exact engine, as every average did before, for the ratio.
// BM_RecordingAverageSciPy: the same work by NumPy and SciPy in one run of
// Debian's python3 (python3-scipy, python3-soundfile): decode with
// soundfile, scipy.signal.welch with a Hann window of 65536 and 50 %
// overlap, the largest line; the time the script measures around that work
// (its start and imports left out). The goal is BM_RecordingAverage within
// twice this.
// BM_RecordingMemory/<minutes>: the same averaging of a stereo 16-bit file
// of that many minutes (60: one hour, a 660 MB file written first); the
// counter rss_growth_mb is the largest resident size seen while it ran less
// the size before it, the goal being at most 64 MB.
#include "bench/recordingfile.h"
#include "estimation/toneslist.h"
#include "fourier/windowspec.h"
#include "sources/recording.h"
#include "sources/recordingspectrum.h"
#include "sources/spectrumaverage.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using benchrecording::writeRecording;

// Resident set size now, in bytes.
double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096;
}

void BM_RecordingAverage(benchmark::State& state)
{
    const std::string path = writeRecording(1, 1, SF_FORMAT_PCM_24);
    const fourier::WindowSpec cos2 = fourier::parseWindowSpec("Cos2");
    std::size_t tones = 0;
    const SegmentChoice choice{0, 0, true, 50};
    const SegmentTransform transform =
        state.range(0) == 1 ? recordingspectrum::transformFor(choice) : SegmentTransform::exact;
    for (auto _ : state) {
        const auto recording = openRecording(path, {});
        SpectrumAverage average(cos2, 65536, transform);
        // As measure does it: the finder's tables made meanwhile.
        auto finder =
            std::async(std::launch::async, [&average] { return toneslist::finderFor(average); });
        recordingspectrum::add(*recording, choice, average);
        tones = toneslist::found(*finder.get(), average, recording->sampleRate(),
                                 recording->fullScale())
                    .size();
        benchmark::DoNotOptimize(tones);
    }
    state.counters["tones"] = double(tones);
    std::filesystem::remove(path);
}
BENCHMARK(BM_RecordingAverage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* const kSciPyWelch = R"(
import sys, time
import numpy, soundfile
from scipy import signal
start = time.perf_counter()
samples, rate = soundfile.read(sys.argv[1], dtype='float64')
f, p = signal.welch(samples, fs=rate, window='hann', nperseg=65536, noverlap=32768,
                    detrend=False, scaling='spectrum')
peak = int(numpy.argmax(p[1:])) + 1
print(time.perf_counter() - start, f[peak])
)";

void BM_RecordingAverageSciPy(benchmark::State& state)
{
    const std::string path = writeRecording(1, 1, SF_FORMAT_PCM_24);
    const std::string script =
        (std::filesystem::temp_directory_path() / "fftbench-bench-welch.py").string();
    std::ofstream(script) << kSciPyWelch;
    const std::string command = "/usr/bin/python3 " + script + " " + path + " 2>/dev/null";
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = 0;
        double peakHz = 0;
        const bool read = pipe != nullptr && std::fscanf(pipe, "%lf %lf", &seconds, &peakHz) == 2;
        const int status = pipe != nullptr ? pclose(pipe) : -1;
        if (!read || status != 0) {
            state.SkipWithError("python3 with scipy and soundfile did not run");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["peak_hz"] = peakHz;
    }
    std::filesystem::remove(script);
    std::filesystem::remove(path);
}
BENCHMARK(BM_RecordingAverageSciPy)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_RecordingMemory(benchmark::State& state)
{
    const std::string path = writeRecording(double(state.range(0)), 2, SF_FORMAT_PCM_16);
    const fourier::WindowSpec cos2 = fourier::parseWindowSpec("Cos2");
    double growth = 0;
    for (auto _ : state) {
        const double before = residentBytes();
        double largest = before;
        const auto recording = openRecording(path, {});
        const SegmentChoice choice{1, 0, true, 50};
        SpectrumAverage average(cos2, 65536, recordingspectrum::transformFor(choice));
        recordingspectrum::add(*recording, choice, average, [&](std::size_t, std::size_t) {
            largest = std::max(largest, residentBytes());
            return true;
        });
        growth = std::max(growth, largest - before);
    }
    state.counters["rss_growth_mb"] = growth / (1 << 20);
    std::filesystem::remove(path);
}
BENCHMARK(BM_RecordingMemory)
    ->Arg(1)
    ->Arg(60)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
