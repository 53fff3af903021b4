// What one shard of a split study answers, and its text form: the study's
// identity (everything its shards must share to be merged into the unsplit
// study's result), the shard's place in the split and, for each level it has
// chunks of, each chunk's tallies exactly as the unsplit study would add them.
//
// Text form (UTF-8, one "name value" per line, "\n" line ends):
//     fftbench-partial-study 1
//     <the identity: the caller's labels, then source (the bench's, or a
//      tone list's fields as studysource::text writes them), estimators,
//      arithmetic, windows, harmonic, noise_levels, draws, seed, components,
//      chunk_draws>
//     fingerprint <16 hex digits: FNV-1a 64 of the identity lines>
//     shard I/N
//     level <noise> chunks <first> <end>            one per level with chunks
//     chunk <c> <per window and estimator, per component: misses, then the frequency and
//                the amplitude tally, each count mean deviations
//                mean_square square_deviations>     one per chunk
//     end <16 hex digits: FNV-1a 64 of every byte before this line>
// The tallies' long doubles are written exactly, as hexadecimal floating
// point with an integer significand (C's "0x1dp-4" form; "inf", "-inf",
// "nan" for the non-finite): the merge reads back the very bits. Values of
// the identity are written as given, with "%", CR and LF escaped as %25, %0D
// and %0A.
//
// Reading is all or nothing: a text that is cut short, altered, or not of this
// form throws PartialStudyError saying what is wrong, and nothing is half-read.
#pragma once

#include "fourier/windowspec.h"
#include "studies/studyresult.h"
#include "studies/studyshard.h"
#include "studies/studytally.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PartialStudyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct PartialLevel
{
    int noise = 0;
    ChunkRange chunks;
    // One tally per chunk of chunks, in chunk order.
    std::vector<StudyTally> tallies;
};

struct PartialStudy
{
    using Field = std::pair<std::string, std::string>;

    // What the caller adds to the identity (the program and its version, how
    // the result is to be written): names of lower-case ASCII letters, digits
    // and '_', none of the identity's own.
    std::vector<Field> labels;
    // The tone list the study draws; empty for the bench's test signal. Its
    // text forms, N and rate belong to the identity (a sweep's noise model
    // as given, before each level replaces its range).
    std::optional<StudySource> source;
    std::vector<fourier::WindowSpec> windows;
    int harmonic = 0;
    // The noise levels: one for a single study, a sweep's in order.
    std::vector<int> levels;
    int draws = 0;
    std::uint64_t seed = 0;
    // Index of each component the study estimates (the same at every level).
    std::vector<int> components;
    // The estimators whose errors the tallies hold, each window's in this
    // order (the tallies' row w * estimators + e).
    std::vector<EstimatorKind> estimators{EstimatorKind::ratio};

    studyshard::Shard shard;
    // The levels the shard has chunks of, in level order.
    std::vector<PartialLevel> parts;
};

namespace partialstudy {

// The partial study of shard from its results, one per noise level in level
// order, each that of a study of the level's part (as studyshard::parts
// gives them) with settings' windows, harmonic, draws and seed.
PartialStudy fromResults(const StudySettings& settings, const std::vector<StudyResult>& results,
                         studyshard::Shard shard, std::vector<PartialStudy::Field> labels);

// Every field of the identity in its order, labels first, as written.
std::vector<PartialStudy::Field> identity(const PartialStudy& partial);
// FNV-1a 64 of the identity's lines: equal for every shard of one study.
std::uint64_t fingerprint(const PartialStudy& partial);

// The text form above. Throws std::invalid_argument for a label whose name is
// not of the accepted form or repeats another's.
std::string text(const PartialStudy& partial);
// Reads the text form; throws PartialStudyError, naming the line, for
// anything that is not exactly it.
PartialStudy read(std::string_view text);

// The exact text of a long double, and its reading back (false for a text
// that is not one).
std::string exactText(long double value);
bool readExact(std::string_view text, long double& value);

} // namespace partialstudy
