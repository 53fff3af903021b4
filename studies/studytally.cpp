/*
 * Keeps three flat arrays of equal length, for line errors, amplitude errors and misses, all
 * addressed through slot(). A draw enters by add() or miss(), whole tallies enter by merge() or
 * set(), and the accessors read one slot back. The shape is fixed at construction.
 */
#include "studies/studytally.h"

StudyTally::StudyTally(std::size_t windows, std::size_t components)
    : m_windows(windows), m_components(components), m_line(windows * components),
      m_amplitude(windows * components), m_misses(windows * components, 0)
{
}

std::size_t StudyTally::slot(std::size_t window, std::size_t component) const
{
    // Neither index is checked: with 3 components, window 2 and component 1 give slot 7, but
    // component 3 of window 0 would land on window 1's first slot.
    return window * m_components + component;
}

void StudyTally::add(std::size_t window, std::size_t component, double lineError,
                     double amplitudeError)
{
    m_line[slot(window, component)].add(lineError);
    m_amplitude[slot(window, component)].add(amplitudeError);
}

void StudyTally::miss(std::size_t window, std::size_t component)
{
    // Only the count moves; the error tallies get no entry for a missed draw.
    ++m_misses[slot(window, component)];
}

void StudyTally::merge(const StudyTally& other)
{
    // Slots are paired by position, so other must have the same windows and components; its size
    // is not checked.
    for (std::size_t s = 0; s < m_line.size(); ++s) {
        m_line[s].merge(other.m_line[s]);
        m_amplitude[s].merge(other.m_amplitude[s]);
        m_misses[s] += other.m_misses[s];
    }
}

const ErrorTally& StudyTally::line(std::size_t window, std::size_t component) const
{
    return m_line[slot(window, component)];
}

const ErrorTally& StudyTally::amplitude(std::size_t window, std::size_t component) const
{
    return m_amplitude[slot(window, component)];
}

std::int64_t StudyTally::misses(std::size_t window, std::size_t component) const
{
    return m_misses[slot(window, component)];
}

void StudyTally::set(std::size_t window, std::size_t component, const ErrorTally& line,
                     const ErrorTally& amplitude, std::int64_t misses)
{
    // Overwrites what the slot held, where merge() would add to it.
    m_line[slot(window, component)] = line;
    m_amplitude[slot(window, component)] = amplitude;
    m_misses[slot(window, component)] = misses;
}
