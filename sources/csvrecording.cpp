/*
 * Turns lines of text into samples in two stages. The constructor runs nextLine(), splitLine() and
 * field() over the file, which settles the separator, the channel count and the header, and leaves
 * marks of byte offset and line number. read() then seeks to a mark and runs the same three over
 * the lines it needs. Both stages share one stream, one line and one list of fields, so two reads
 * must not overlap.
 */
#include "sources/csvrecording.h"

#include "benchcore/numbertext.h"

#include <cmath>
#include <optional>

using numbertext::number;
using numbertext::trimmed;

CsvRecording::CsvRecording(const std::string& path, const RecordingOptions& options)
    : Recording(path), m_stream(path, std::ios::binary)
{
    recording::checkFile(path);
    if (!m_stream)
        fail("cannot be opened");
    recording::checkRate(path, options.sampleRate);
    m_sampleRate = options.sampleRate;
    std::streamoff start = m_stream.tellg();
    std::uint64_t startLine = 0;
    bool first = true;
    while (nextLine()) {
        if (first) {
            m_separator = m_line.find('\t') != std::string::npos  ? '\t'
                          : m_line.find(';') != std::string::npos ? ';'
                                                                  : ',';
        }
        splitLine();
        if (first) {
            m_channels = int(m_fields.size());
            // The first field alone decides: "time,x" is a header, while "0,x" counts as data and
            // fails in field().
            m_hasHeader = !number(m_fields[0]);
        }
        if (m_fields.size() != std::size_t(m_channels))
            failAt("has " + std::to_string(m_fields.size()) + " fields where the first line has " +
                   std::to_string(m_channels));
        if (!(first && m_hasHeader)) {
            for (std::size_t c = 0; c < m_fields.size(); ++c)
                field(c);
            // start and startLine were taken before this line was read, so a seek there gives this
            // frame next; blank lines in between are skipped and counted again.
            if (m_frames % kIndexStride == 0)
                m_marks.push_back({start, startLine});
            ++m_frames;
        }
        first = false;
        start = m_stream.tellg();
        startLine = m_lineNumber;
    }
    if (m_stream.bad())
        fail("cannot be read to its end");
    if (m_frames == 0)
        fail("holds no samples");
}

bool CsvRecording::nextLine()
{
    while (std::getline(m_stream, m_line)) {
        ++m_lineNumber;
        if (!m_line.empty() && m_line.back() == '\r')
            m_line.pop_back();
        if (!trimmed(m_line).empty())
            return true;
    }
    return false;
}

void CsvRecording::splitLine()
{
    m_fields.clear();
    // The fields are views into m_line and hold only until nextLine() overwrites it.
    std::string_view rest = m_line;
    for (;;) {
        const auto at = rest.find(m_separator);
        m_fields.push_back(rest.substr(0, at));
        if (at == std::string_view::npos)
            return;
        rest.remove_prefix(at + 1);
    }
}

void CsvRecording::failAt(const std::string& what) const
{
    fail("line " + std::to_string(m_lineNumber) + " " + what);
}

double CsvRecording::field(std::size_t index) const
{
    const std::string_view text = m_fields[index];
    const std::optional<double> value = number(text);
    if (!value)
        failAt("field " + std::to_string(index + 1) + ": \u201c" + std::string(trimmed(text)) +
               "\u201d is not a number");
    if (!std::isfinite(*value))
        failAt("field " + std::to_string(index + 1) + ": \u201c" + std::string(trimmed(text)) +
               "\u201d is not a finite number");
    return *value;
}

void CsvRecording::read(int channel, std::uint64_t first, std::span<double> out)
{
    checkRange(channel, first, out.size());
    if (out.empty())
        return;
    // Frame 10000 is found from m_marks[2], which is frame 8192, by skipping 10000 - 8192 = 1808
    // frames.
    const Mark& mark = m_marks[first / kIndexStride];
    // The opening pass ran to the end of the file; with the fail bit it left still set, seekg()
    // would not move.
    m_stream.clear();
    m_stream.seekg(mark.offset);
    m_lineNumber = mark.line;
    // The result needs no test: at the end of the file the loop below gets false too and fails.
    for (std::uint64_t skip = first % kIndexStride; skip > 0; --skip)
        nextLine();
    for (double& sample : out) {
        if (!nextLine())
            fail("changed while it was read: it ends early");
        splitLine();
        if (m_fields.size() != std::size_t(m_channels))
            failAt("changed while it was read");
        sample = field(std::size_t(channel));
    }
}
