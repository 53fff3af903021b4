// Text recordings: one column per channel, one line per frame, "." as the
// decimal point, fields separated by commas, semicolons or tabs (the first
// line's own: a tab if it has one, else a semicolon, else a comma), an
// optional header row of names first, blank lines ignored.
//
// Opening reads the whole file once to check every line (each field a finite
// number, as many fields as the first line) and to note where every
// kIndexStride-th frame begins; a read then starts from the nearest note. The
// notes are the only memory that grows with the file (8 bytes per stride).
#pragma once

#include "sources/recording.h"

#include <fstream>
#include <vector>

class CsvRecording : public Recording
{
public:
    static constexpr std::uint64_t kIndexStride = 4096;

    // Throws RecordingError naming the line for a field that is no finite
    // number, a row of another field count or a header anywhere but first;
    // naming the file for one that cannot be read, holds no frames or
    // comes without options.sampleRate.
    CsvRecording(const std::string& path, const RecordingOptions& options);

    int channels() const override { return m_channels; }
    std::uint64_t frames() const override { return m_frames; }
    double sampleRate() const override { return m_sampleRate; }
    double fullScale() const override { return 1.0; }
    void read(int channel, std::uint64_t first, std::span<double> out) override;

    char separator() const { return m_separator; }
    bool hasHeader() const { return m_hasHeader; }

private:
    // The next non-blank line into m_line; false at the end of the file.
    bool nextLine();
    // The fields of m_line split at the separator.
    void splitLine();
    [[noreturn]] void failAt(const std::string& what) const;
    double field(std::size_t index) const;

    std::ifstream m_stream;
    std::string m_line;
    std::vector<std::string_view> m_fields;
    std::uint64_t m_lineNumber = 0;
    char m_separator = ',';
    bool m_hasHeader = false;
    int m_channels = 0;
    std::uint64_t m_frames = 0;
    double m_sampleRate = 0;
    // Byte offset and line number of frames 0, kIndexStride, 2 kIndexStride, ...
    struct Mark
    {
        std::streamoff offset;
        std::uint64_t line;
    };
    std::vector<Mark> m_marks;
};
