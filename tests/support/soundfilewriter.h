// Test recordings written through libsndfile: samples as doubles,
// interleaved by frame, in whatever format the file is to have.
#pragma once

#include <QString>
#include <sndfile.h>

#include <span>

namespace testsupport {

// Writes samples (channels to a frame) at 48 kHz to path in format, the
// SF_FORMAT_* of the file; false when libsndfile refuses any of it.
inline bool writeSoundFile(const QString& path, std::span<const double> samples, int channels = 1,
                           int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT)
{
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const auto frames = sf_count_t(samples.size()) / channels;
    const bool written = sf_writef_double(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

} // namespace testsupport
