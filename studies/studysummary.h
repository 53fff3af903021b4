// The one way a study's tallies become its result, shared by a study that
// ran its draws and by a merge of a split study's parts, so both give the
// same bits: each component's truth and bounds from the settings, each
// window's summaries from the tally.
#pragma once

#include "studies/studyplan.h"
#include "studies/studyresult.h"
#include "studies/studytally.h"

#include <vector>

namespace studysummary {

// Component index (0 .. 2) of the test signal with harmonic m, its true line
// at the bench's N and its Cramér–Rao bounds at noise level n.
StudyComponent component(int index, int harmonic, int noise);

// One WindowAccuracy per window of windows and estimator of estimators,
// window by window (row w * estimators + e), its components those of
// components, from tally (rows x components).
std::vector<WindowAccuracy> windows(const std::vector<fourier::WindowSpec>& windows,
                                    const std::vector<EstimatorKind>& estimators,
                                    const std::vector<StudyComponent>& components,
                                    const StudyTally& tally);

// The draws of chunks first .. end-1 of a study of draws draws.
int drawsIn(ChunkRange chunks, int draws);

} // namespace studysummary
