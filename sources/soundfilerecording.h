// Audio files through libsndfile: every format it reads, integer or floating
// point, any number of channels. A frame is one sample of every channel;
// reads go through one block of frames, so memory does not grow with the
// file.
#pragma once

#include "sources/recording.h"

#include <memory>
#include <vector>

struct sf_private_tag;

class SoundFileRecording : public Recording
{
public:
    // Throws RecordingError for a file libsndfile cannot open (saying
    // whether the path does not exist or is a folder, the file ends inside
    // the header of a format libsndfile reads (WAV, AIFF, FLAC, CAF), that
    // header is damaged, or the file is in no format it reads) or that holds
    // no frames, and for raw codes of a file that is not integer PCM.
    SoundFileRecording(const std::string& path, const RecordingOptions& options);

    int channels() const override { return m_channels; }
    std::uint64_t frames() const override { return m_frames; }
    double sampleRate() const override { return m_sampleRate; }
    double fullScale() const override { return m_fullScale; }
    double formatFloor() const override { return m_formatFloor; }
    // Throws RecordingError also when the file ends before the frames its
    // header promises.
    void read(int channel, std::uint64_t first, std::span<double> out) override;

    // Bits of an integer PCM file's samples; 0 for any other encoding.
    int integerBits() const { return m_bits; }

private:
    struct Closer
    {
        void operator()(sf_private_tag* file) const;
    };
    // Closed also when the constructor refuses the file after opening it.
    std::unique_ptr<sf_private_tag, Closer> m_file;
    int m_channels = 0;
    std::uint64_t m_frames = 0;
    double m_sampleRate = 0;
    double m_fullScale = 1;
    int m_bits = 0;
    double m_formatFloor = 0;
    std::vector<double> m_block;
};
