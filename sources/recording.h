// A recording read from a file: frames of one or more channels at a sample
// rate, read a block at a time so that a file of any length costs memory
// for the block asked for only.
//
// Kinds, by the file name's ending (case-insensitive):
//   .csv .tsv .txt  text, one column per channel (csvrecording.h)
//   .npy            a NumPy array (npyrecording.h)
//   anything else   audio through libsndfile: WAV, FLAC, AIFF and every
//                   format it reads (soundfilerecording.h)
//
// Scale: floating-point data as stored, with full scale 1. Integer data of B
// bits is divided by 2^(B-1), so full scale is 1 too; read as raw codes it
// keeps its integer values and full scale is the largest code, 2^(B-1) - 1.
//
// Errors: every failure throws RecordingError, whose message names the file
// (and for text the line) and what is wrong, in one line. A recording that
// threw stays usable for another read.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

class RecordingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct RecordingOptions
{
    // Samples per second for files that do not store a rate (CSV, .npy);
    // 0: not given. A file that stores one ignores it.
    double sampleRate = 0;
    // Integer data as its codes, not divided to full scale 1.
    bool rawCodes = false;
};

class Recording
{
public:
    virtual ~Recording() = default;

    const std::string& path() const { return m_path; }
    virtual int channels() const = 0;
    virtual std::uint64_t frames() const = 0;
    // Hertz, above 0.
    virtual double sampleRate() const = 0;
    virtual double fullScale() const = 0;
    // The largest amplitude, on the read scale, of a tone that the samples'
    // format can make by its own rounding: twice the largest rounding error
    // of a sample within full scale (no sinusoid in a sequence is larger
    // than twice its largest value). 0 for integer codes and text, whose
    // values are the data as they are.
    virtual double formatFloor() const { return 0; }

    // Frames first .. first + out.size() - 1 of channel (0 .. channels()-1)
    // into out. Throws RecordingError for a channel or frames outside the
    // recording and for data that are not there or not numbers.
    virtual void read(int channel, std::uint64_t first, std::span<double> out) = 0;
    // The whole of channel, when the recording keeps it in memory (as read()
    // gives it); empty for one read from the file a block at a time.
    virtual std::span<const double> held(int /*channel*/) { return {}; }

protected:
    explicit Recording(std::string path) : m_path(std::move(path)) {}
    // "“PATH”: what" as every message begins.
    [[noreturn]] void fail(const std::string& what) const;
    // Throws for a channel or a range outside the recording.
    void checkRange(int channel, std::uint64_t first, std::size_t count) const;

private:
    std::string m_path;
};

// Opens path as its ending says. Throws RecordingError for a file that
// cannot be read, is empty or is not of its kind, and for a CSV or .npy
// file without options.sampleRate.
std::unique_ptr<Recording> openRecording(const std::string& path, const RecordingOptions& options);

namespace recording {

// "“PATH”" with typographic quotes, as messages name files.
std::string quoted(const std::string& path);
// Throws RecordingError unless rate is a finite number above 0.
void checkRate(const std::string& path, double rate);
// formatFloor() of floating-point samples of significandBits bits (24 for
// float32, 53 for float64) within fullScale: one unit in the last place of
// the largest value below it.
double floatingPointFloor(int significandBits, double fullScale);
// Throws RecordingError, in words a user can act on, for a path that does
// not exist, names a folder, or cannot be reached (its message says why).
void checkFile(const std::string& path);

} // namespace recording
