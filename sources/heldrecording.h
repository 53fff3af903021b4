// A recording whose channel in use is decoded once and kept in memory, when
// it fits a budget: a view that works out the same file again and again (a
// window or an overlap changed) then neither reads nor decodes it again.
// A channel larger than the budget is read from the file as before, a block
// at a time, so a long file still costs memory for a block only.
//
// One channel is held at a time: reading another one drops it. The samples
// are those the file's own reads give, bit for bit.
#pragma once

#include "sources/recording.h"

#include <cstddef>
#include <memory>
#include <vector>

class HeldRecording final : public Recording
{
public:
    // One minute of 48 kHz mono (2.9 M samples) fits with room to spare; an
    // hour does not.
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t(32) << 20;

    // Throws std::invalid_argument for a null recording.
    explicit HeldRecording(std::unique_ptr<Recording> file,
                           std::size_t budgetBytes = kDefaultBudgetBytes);

    int channels() const override { return m_file->channels(); }
    std::uint64_t frames() const override { return m_file->frames(); }
    double sampleRate() const override { return m_file->sampleRate(); }
    double fullScale() const override { return m_file->fullScale(); }
    double formatFloor() const override { return m_file->formatFloor(); }
    void read(int channel, std::uint64_t first, std::span<double> out) override;
    // Decodes channel on the first ask when it fits the budget. Empty when
    // it does not fit or the file cannot give all of it (reads then go to
    // the file and say what is wrong there).
    std::span<const double> held(int channel) override;

private:
    std::unique_ptr<Recording> m_file;
    std::size_t m_budgetBytes;
    // The channel last asked for, and its samples: empty when it could not
    // be held.
    int m_heldChannel = -1;
    std::vector<double> m_samples;
};
