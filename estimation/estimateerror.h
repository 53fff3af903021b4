// How far one estimate is off: the one formula behind every error the bench
// shows or writes (the measurement panel, the window comparison, the
// accuracy study's tallies and the records), so all of them carry the same
// bits for the same estimate.
#pragma once

#include "estimation/measurement.h"

struct EstimateError
{
    // Estimated minus true position, in lines of the N-point spectrum.
    double lines;
    // (estimated / true amplitude - 1) * 100, in percent: the panel's form,
    // which users read (100 (a - t) / t differs from it in the last bits).
    double percent;
};

// The errors of an Estimated row; for a row in any other state the fields
// are meaningless.
inline EstimateError estimateError(const ComponentRow& row)
{
    return {row.estimatedLine - row.trueLine,
            (row.estimatedAmplitude / row.truth.amplitude - 1) * 100};
}
