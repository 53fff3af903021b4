// The Accuracy page's CSV export: the records of a run's results (every
// level of a sweep, in order) with the seed the run used, and the file name
// offered for them.
#pragma once

#include "studies/studyresult.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string>

namespace studyexport {

// "accuracy-noise40-freq37-draws1000.csv" for a study,
// "accuracy-noisesweep-freq37-draws1000.csv" for a sweep (the last level's
// harmonic and draws), "accuracy.csv" for no results.
QString suggestedName(std::span<const StudyResult> results);

// recordcsv::csv of records::studyRecords of each result with seed.
std::string csv(std::span<const StudyResult> results, std::uint64_t seed);

} // namespace studyexport
