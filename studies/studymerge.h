// The merge of a split study's shards into the unsplit study's result, bit
// for bit: each level's chunk tallies added in chunk order to an empty tally,
// as the unsplit study adds them, then summarised as it summarises them.
//
// The shards may come in any order and from any numbers of shards, as long
// as they are shards of one study and together cover each chunk once. The
// merge refuses, naming the files, shards of different studies (the first
// field they differ in), a shard given twice, shards that overlap and,
// unless a partial merge is asked for, chunks no shard covers (the shards
// missing). It never plans or runs the study: it costs the reading of the
// files and the additions.
#pragma once

#include "studies/partialstudy.h"
#include "studies/studyresult.h"

#include <stdexcept>
#include <string>
#include <vector>

class StudyMergeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ShardFile
{
    // How messages name the file.
    std::string name;
    PartialStudy partial;
};

struct MergedStudy
{
    // The identity the shards share (the first file's, without its parts).
    PartialStudy study;
    // One result per level with any chunk covered, in level order; a level
    // without is left out of a partial merge.
    std::vector<StudyResult> results;
    // Draws covered, of all levels' draws.
    long long drawsCovered = 0;
    long long drawsTotal = 0;
    // For a partial merge with chunks missing: which (the shards missing when
    // all files split the study alike, else the chunks); empty otherwise.
    std::string missing;
};

namespace studymerge {

// Throws StudyMergeError as described above; partial merges whatever chunks
// are covered (StudyMergeError only when that is none).
MergedStudy merge(const std::vector<ShardFile>& files, bool partial);

} // namespace studymerge
