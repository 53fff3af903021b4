// How the accuracy command writes a study's results, shared with the merge
// of its shards so that a merged study reads byte for byte as the unsplit
// run: the records of every level with the windows named as the user named
// them, as CSV or as JSON under the run's settings object. A shard carries
// what the writing needs beside the results as labels of its identity.
#pragma once

#include "studies/partialstudy.h"
#include "studies/studyresult.h"

#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace commandline {

struct StudyOutput
{
    // The JSON result's "settings" object, as recordwriter::jsonObject writes it.
    std::string settingsObject;
    // The windows as the user gave them, one per window of the study.
    QStringList names;
    std::uint64_t seed = 0;
};

// The results, level after level, as CSV or JSON.
std::string studyText(const StudyOutput& output, const std::vector<StudyResult>& results,
                      bool json);

// The labels a shard carries for its output: the program and its version,
// the settings object and the window names.
std::vector<PartialStudy::Field> studyLabels(const StudyOutput& output);
// The output a merged study is written with, from its labels and seed;
// throws std::invalid_argument when a label is missing or the shards were
// made by another version of the program.
StudyOutput studyOutput(const std::vector<PartialStudy::Field>& labels, std::uint64_t seed);

} // namespace commandline
