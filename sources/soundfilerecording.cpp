#include "sources/soundfilerecording.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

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

} // namespace

SoundFileRecording::SoundFileRecording(const std::string& path, const RecordingOptions& options)
    : Recording(path)
{
    SF_INFO info{};
    m_file.reset(sf_open(path.c_str(), SFM_READ, &info));
    if (!m_file)
        fail(std::string("cannot be read as sound: ") + sf_strerror(nullptr));
    m_channels = info.channels;
    m_frames = info.frames > 0 ? std::uint64_t(info.frames) : 0;
    m_sampleRate = info.samplerate;
    m_bits = pcmBits(info.format);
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
