// The recordings the benchmarks read: written once by the benchmark that
// needs them, to the temporary folder, outside the timing.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace benchrecording {

constexpr int kRate = 48000;

// A WAV of minutes of tones at 1 kHz (-6 dBFS) and 3.1 kHz (-60 dBFS) in
// Gaussian noise, written a second at a time.
inline std::string writeRecording(double minutes, int channels, int subtype)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("fftbench-bench-" + std::to_string(channels) + "-" +
                               std::to_string(int(minutes * 60)) + ".wav"))
                                 .string();
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise(0.0, 1e-4);
    std::vector<double> second(std::size_t(kRate * channels));
    const double pi = std::numbers::pi;
    const long long frames = std::llround(minutes * 60 * kRate);
    for (long long k0 = 0; k0 < frames; k0 += kRate) {
        for (int k = 0; k < kRate; ++k) {
            const double t = double(k0 + k) / kRate;
            const double v = 0.5 * std::cos(2 * pi * 1000 * t) +
                             0.001 * std::cos(2 * pi * 3100 * t) + noise(random);
            for (int c = 0; c < channels; ++c)
                second[std::size_t(k * channels + c)] = v;
        }
        sf_writef_double(file, second.data(), std::min<long long>(kRate, frames - k0));
    }
    sf_close(file);
    return path;
}

} // namespace benchrecording
