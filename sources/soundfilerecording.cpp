#include "sources/soundfilerecording.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Frames read at a time: 64 KiB of doubles per channel at most.
constexpr std::size_t kBlockFrames = 8192;

int pcmBits(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
        return 32;
    default:
        return 0;
    }
}

// formatFloor() of an encoding read at full scale 1.
double floorOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT:
        return recording::floatingPointFloor(24, 1.0);
    case SF_FORMAT_DOUBLE:
        return recording::floatingPointFloor(53, 1.0);
    default:
        return 0;
    }
}

// libsndfile reads what a cut file still holds without an error, and notes
// in its log a sample-data chunk whose header promises more bytes than the
// file has: "data : 4000 (should be 8)" (WAV), "SSND : ..." (AIFF). A
// promise of less (streaming writers leave 0) is not a cut.
bool cutShort(SNDFILE* file)
{
    std::string log(16384, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), int(log.size()));
    log.resize(log.find('\0'));
    for (const char* chunk : {"data : ", "SSND : "}) {
        const auto at = log.find(chunk);
        if (at == std::string::npos)
            continue;
        const char* text = log.c_str() + at + std::strlen(chunk);
        char* end = nullptr;
        const unsigned long long promised = std::strtoull(text, &end, 10);
        const char* should = std::strstr(end, "(should be ");
        const char* lineEnd = std::strchr(end, '\n');
        if (should == nullptr || (lineEnd != nullptr && should > lineEnd))
            continue;
        if (promised > std::strtoull(should + std::strlen("(should be "), nullptr, 10))
            return true;
    }
    return false;
}

// A header that libsndfile refused, read far enough to tell a cut file
// from a damaged one: the bytes at offset, or fewer where the file ends.
class HeaderBytes
{
public:
    explicit HeaderBytes(const std::string& path) : m_in(path, std::ios::binary)
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        m_size = error ? 0 : std::uint64_t(size);
    }

    std::uint64_t size() const { return m_size; }
    std::string at(std::uint64_t offset, std::size_t count)
    {
        std::string bytes(count, '\0');
        m_in.clear();
        m_in.seekg(std::streamoff(offset));
        m_in.read(bytes.data(), std::streamsize(count));
        bytes.resize(std::size_t(std::max<std::streamsize>(m_in.gcount(), 0)));
        return bytes;
    }
    // The count bytes at offset as an unsigned number; empty past the end.
    std::optional<std::uint64_t> number(std::uint64_t offset, std::size_t count, bool bigEndian)
    {
        const std::string bytes = at(offset, count);
        if (bytes.size() < count)
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const auto byte = std::uint8_t(bytes[bigEndian ? i : count - 1 - i]);
            value = value << 8 | byte;
        }
        return value;
    }

private:
    std::ifstream m_in;
    std::uint64_t m_size = 0;
};

// RIFF (WAV) and FORM (AIFF) state their length less 8 in bytes 4 .. 7.
// Streaming writers leave 0 or all ones: no promise.
bool containerCut(HeaderBytes& file, bool bigEndian)
{
    const auto stated = file.number(4, 4, bigEndian);
    if (!stated)
        return true;
    return *stated != 0 && *stated != 0xFFFFFFFFu && *stated + 8 > file.size();
}

// FLAC's metadata blocks, each a byte (last-block flag, type) and a 24-bit
// length, end with the one flagged last; the frames follow.
bool flacCut(HeaderBytes& file)
{
    std::uint64_t at = 4;
    for (;;) {
        const auto flags = file.number(at, 1, true);
        const auto length = file.number(at + 1, 3, true);
        if (!flags || !length)
            return true;
        at += 4 + *length;
        if (at > file.size())
            return true;
        if (*flags & 0x80)
            return false;
    }
}

// CAF's chunks, each a type and a 64-bit length, up to the data chunk,
// whose length may be -1 (to the end of the file).
bool cafCut(HeaderBytes& file)
{
    std::uint64_t at = 8;
    for (;;) {
        const std::string type = file.at(at, 4);
        const auto length = file.number(at + 4, 8, true);
        if (type.size() < 4 || !length)
            return true;
        if (type == "data" && *length == ~std::uint64_t(0))
            return false;
        if (*length > file.size() || at + 12 + *length > file.size())
            return true;
        if (type == "data")
            return false;
        at += 12 + *length;
    }
}

// Whether the file, which opens with magic (up to four bytes of it), ends
// inside that format's header.
bool headerCut(HeaderBytes& file, const std::string& magic)
{
    if (magic.size() < 4)
        return true;
    if (magic == "fLaC")
        return flacCut(file);
    if (magic == "caff")
        return cafCut(file);
    if (magic == "RF64") // its length is in a later chunk
        return file.size() < 12;
    return containerCut(file, magic != "RIFF");
}

// Why libsndfile, whose complaint is said, refused the file at path: cut
// short inside the header of a format it reads, that header damaged, or no
// format it reads at all.
std::string refusal(const std::string& path, const std::string& said)
{
    HeaderBytes file(path);
    if (file.size() == 0)
        return "cannot be read as sound: it is empty";
    const std::string magic = file.at(0, 4);
    struct Format
    {
        const char* magic;
        const char* name;
    };
    for (const Format format :
         {Format{"RIFF", "WAV"}, Format{"RIFX", "WAV"}, Format{"RF64", "WAV"},
          Format{"FORM", "AIFF"}, Format{"fLaC", "FLAC"}, Format{"caff", "CAF"}}) {
        if (std::string_view(format.magic).substr(0, magic.size()) != magic)
            continue;
        if (headerCut(file, magic))
            return std::string("is cut short: it ends inside its ") + format.name +
                   " header, after " + std::to_string(file.size()) + " bytes";
        return std::string("cannot be read as sound: its ") + format.name + " header is damaged (" +
               said + ")";
    }
    return "cannot be read as sound: it is in no format libsndfile reads";
}

} // namespace

SoundFileRecording::SoundFileRecording(const std::string& path, const RecordingOptions& options)
    : Recording(path)
{
    recording::checkFile(path);
    SF_INFO info{};
    m_file.reset(sf_open(path.c_str(), SFM_READ, &info));
    if (!m_file)
        fail(refusal(path, sf_strerror(nullptr)));
    m_channels = info.channels;
    m_frames = info.frames > 0 ? std::uint64_t(info.frames) : 0;
    m_sampleRate = info.samplerate;
    m_bits = pcmBits(info.format);
    m_formatFloor = floorOf(info.format);
    if (cutShort(m_file.get()))
        fail("is cut short: its header promises more samples than it holds");
    if (m_frames == 0 || m_channels <= 0)
        fail("holds no samples");
    if (!(m_sampleRate > 0))
        fail("states no sample rate");
    if (options.rawCodes) {
        if (m_bits == 0)
            fail("holds no integer samples to read as raw codes");
        sf_command(m_file.get(), SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        m_fullScale = std::ldexp(1.0, m_bits - 1) - 1;
    }
    m_block.resize(kBlockFrames * std::size_t(m_channels));
}

void SoundFileRecording::Closer::operator()(sf_private_tag* file) const
{
    sf_close(file);
}

void SoundFileRecording::read(int channel, std::uint64_t first, std::span<double> out)
{
    checkRange(channel, first, out.size());
    if (sf_seek(m_file.get(), sf_count_t(first), SEEK_SET) < 0)
        fail("cannot reach frame " + std::to_string(first) + ": " + sf_strerror(m_file.get()));
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t want = std::min(kBlockFrames, out.size() - done);
        const sf_count_t got = sf_readf_double(m_file.get(), m_block.data(), sf_count_t(want));
        if (got != sf_count_t(want))
            fail("ends after frame " +
                 std::to_string(first + done + std::size_t(std::max<sf_count_t>(got, 0))) +
                 " though its header promises " + std::to_string(m_frames) + " (cut short?)");
        for (std::size_t f = 0; f < want; ++f) {
            const double value = m_block[f * std::size_t(m_channels) + std::size_t(channel)];
            if (!std::isfinite(value))
                fail("frame " + std::to_string(first + done + f) + " is not a finite number");
            out[done + f] = value;
        }
        done += want;
    }
}
