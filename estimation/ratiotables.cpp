/*
 * Finds the table built for given weights, comparing sizes first so that the weights are hashed at
 * most once, and only when some table could match.
 */
#include "estimation/ratiotables.h"

namespace ratiotables {

const Entries* find(std::span<const long double> weights)
{
    std::uint64_t print = 0;
    bool printed = false;
    for (const Tabled& tabled : built()) {
        if (tabled.size == 0 || tabled.size != weights.size())
            continue;
        if (!printed) {
            print = fingerprint(weights);
            printed = true;
        }
        if (tabled.fingerprint == print)
            return &tabled.entries;
    }
    return nullptr;
}

} // namespace ratiotables
