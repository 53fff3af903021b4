// NumPy .npy arrays (format versions 1 to 3): 1-D (one channel) or 2-D of
// shape (frames, channels), in C or Fortran order, of float32, float64,
// int16 or int32 in either byte order. Reads go through one block of values,
// so memory does not grow with the file.
#pragma once

#include "sources/recording.h"

#include <fstream>
#include <vector>

class NpyRecording : public Recording
{
public:
    // Throws RecordingError for a file that is not an .npy array, an
    // unsupported or object type, a shape other than 1-D or 2-D, no values,
    // data shorter than the header's shape promises, or no
    // options.sampleRate.
    NpyRecording(const std::string& path, const RecordingOptions& options);

    int channels() const override { return m_channels; }
    std::uint64_t frames() const override { return m_frames; }
    double sampleRate() const override { return m_sampleRate; }
    double fullScale() const override { return m_fullScale; }
    double formatFloor() const override;
    void read(int channel, std::uint64_t first, std::span<double> out) override;

private:
    enum class Type { float32, float64, int16, int32 };

    void readHeader();
    void parseHeader(const std::string& header);
    // Value k of the block just read, converted and scaled.
    double value(std::size_t k) const;
    void readValues(std::uint64_t index, std::size_t count);

    std::ifstream m_stream;
    Type m_type = Type::float64;
    std::size_t m_itemSize = 8;
    bool m_swap = false;
    bool m_fortran = false;
    int m_channels = 0;
    std::uint64_t m_frames = 0;
    std::streamoff m_dataOffset = 0;
    double m_sampleRate = 0;
    double m_fullScale = 1;
    double m_scale = 1;
    std::vector<unsigned char> m_block;
};
