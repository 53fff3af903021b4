/*
 * Chooses the reader for a path by its ending and holds the checks and message forms that the
 * readers share. checkFile() and checkRate() are free functions taking the path, while fail() and
 * checkRange() work on a constructed Recording and put its path into the message.
 */
#include "sources/recording.h"

#include "sources/csvrecording.h"
#include "sources/npyrecording.h"
#include "sources/soundfilerecording.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// The ending must be given in lower case, since only the path's letters are folded. The size test
// keeps the backward comparison inside the path.
bool endsWith(const std::string& path, const std::string& ending)
{
    if (path.size() < ending.size())
        return false;
    return std::equal(ending.rbegin(), ending.rend(), path.rbegin(), [](char e, char p) {
        return e == char(p >= 'A' && p <= 'Z' ? p - 'A' + 'a' : p);
    });
}

} // namespace

namespace recording {

std::string quoted(const std::string& path)
{
    return "\u201c" + path + "\u201d";
}

void checkRate(const std::string& path, double rate)
{
    if (!std::isfinite(rate) || !(rate > 0))
        throw RecordingError(quoted(path) +
                             ": give its sample rate (above 0 Hz); the file does not store one");
}

double floatingPointFloor(int significandBits, double fullScale)
{
    // Stepping just below full scale picks the right binade. For full scale 1 the exponent is -1,
    // so 24 bits give 2^-24; starting from 1 itself would give 2^-23.
    return std::ldexp(1.0, std::ilogb(std::nextafter(fullScale, 0.0)) - (significandBits - 1));
}

void checkFile(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Tested before error, because a missing path may set error as well.
    if (status.type() == std::filesystem::file_type::not_found)
        throw RecordingError(quoted(path) + ": does not exist");
    if (error)
        throw RecordingError(quoted(path) + ": cannot be reached: " + error.message());
    if (std::filesystem::is_directory(status))
        throw RecordingError(quoted(path) + ": is a folder, not a file");
}

} // namespace recording

void Recording::fail(const std::string& what) const
{
    throw RecordingError(recording::quoted(m_path) + ": " + what);
}

void Recording::checkRange(int channel, std::uint64_t first, std::size_t count) const
{
    if (channel < 0 || channel >= channels())
        fail("has " + std::to_string(channels()) + " channel" + (channels() == 1 ? "" : "s") +
             "; there is no channel " + std::to_string(channel + 1));
    // Subtracting after the first test avoids overflow in first + count. An empty range at the
    // very end passes.
    if (first > frames() || count > frames() - first)
        fail("has " + std::to_string(frames()) + " frames; frames " + std::to_string(first) +
             " to " + std::to_string(first + count) + " lie beyond them");
}

std::unique_ptr<Recording> openRecording(const std::string& path, const RecordingOptions& options)
{
    if (endsWith(path, ".csv") || endsWith(path, ".tsv") || endsWith(path, ".txt"))
        return std::make_unique<CsvRecording>(path, options);
    if (endsWith(path, ".npy"))
        return std::make_unique<NpyRecording>(path, options);
    return std::make_unique<SoundFileRecording>(path, options);
}
