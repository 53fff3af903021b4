// The errors of a run of draws, for every row (window and estimator, row
// w * estimators + e) and component of a study: one tally per row x
// component x quantity, and the draws the estimator missed. Chunks of draws
// are tallied apart and merged in draw order.
#pragma once

#include "studies/errortally.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class StudyTally
{
public:
    StudyTally(std::size_t windows, std::size_t components);

    std::size_t windows() const { return m_windows; }
    std::size_t components() const { return m_components; }

    void add(std::size_t window, std::size_t component, double lineError, double amplitudeError);
    void miss(std::size_t window, std::size_t component);
    // Appends other's draws after this one's.
    void merge(const StudyTally& other);

    const ErrorTally& line(std::size_t window, std::size_t component) const;
    const ErrorTally& amplitude(std::size_t window, std::size_t component) const;
    std::int64_t misses(std::size_t window, std::size_t component) const;
    // Replaces one window and component's tallies, as a merge reads them back.
    void set(std::size_t window, std::size_t component, const ErrorTally& line,
             const ErrorTally& amplitude, std::int64_t misses);

private:
    std::size_t slot(std::size_t window, std::size_t component) const;

    std::size_t m_windows;
    std::size_t m_components;
    std::vector<ErrorTally> m_line;
    std::vector<ErrorTally> m_amplitude;
    std::vector<std::int64_t> m_misses;
};
