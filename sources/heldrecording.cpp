#include "sources/heldrecording.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Frames decoded per read while a channel is taken in.
constexpr std::size_t kDecodeBlock = 65536;

} // namespace

HeldRecording::HeldRecording(std::unique_ptr<Recording> file, std::size_t budgetBytes)
    : Recording(file ? file->path() : std::string()), m_file(std::move(file)),
      m_budgetBytes(budgetBytes)
{
    if (!m_file)
        throw std::invalid_argument("a held recording needs a recording");
}

std::span<const double> HeldRecording::held(int channel)
{
    if (channel == m_heldChannel)
        return m_samples;
    if (channel < 0 || channel >= channels() || frames() > m_budgetBytes / sizeof(double))
        return {};
    // Tried once per channel: a file that cannot give it all is not decoded
    // again on every read.
    m_heldChannel = channel;
    m_samples.clear();
    std::vector<double> samples;
    try {
        samples.resize(std::size_t(frames()));
        for (std::size_t first = 0; first < samples.size(); first += kDecodeBlock) {
            const std::size_t count = std::min(kDecodeBlock, samples.size() - first);
            m_file->read(channel, first, std::span(samples).subspan(first, count));
        }
    } catch (const RecordingError&) {
        // A cut or damaged file: its reads tell the user what is wrong.
        return {};
    }
    m_samples = std::move(samples);
    return m_samples;
}

void HeldRecording::read(int channel, std::uint64_t first, std::span<double> out)
{
    checkRange(channel, first, out.size());
    const std::span<const double> samples = held(channel);
    if (samples.empty()) {
        m_file->read(channel, first, out);
        return;
    }
    const auto from = samples.begin() + std::ptrdiff_t(first);
    std::copy(from, from + std::ptrdiff_t(out.size()), out.begin());
}
