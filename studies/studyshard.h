// How a study, or a sweep of studies over noise levels, is split into shards
// that separate processes or machines run: its work is the chunks of every
// level (AccuracyStudy::kChunkDraws draws each), counted level by level, and
// shard I of N takes the run of units from floor((I-1) U / N) to
// floor(I U / N) - 1 of the U units. The split depends on N and the study's
// size alone, never on threads or machines, so shards made anywhere fit
// together; with more shards than units some shards get none.
#pragma once

#include "studies/studyresult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace studyshard {

inline constexpr int kMaxShards = 1000000;

// Shard index of count, 1 <= index <= count <= kMaxShards.
struct Shard
{
    int index = 1;
    int count = 1;

    friend bool operator==(const Shard&, const Shard&) = default;
};

// Whether shard is one of the accepted ones, and the rule as one line
// ("I/N with 1 <= I <= N <= 1000000") for messages that quote it.
bool valid(Shard shard);
std::string rule();

// Units first .. end-1 of a study's levels x chunks, level-major.
struct UnitRange
{
    std::int64_t first = 0;
    std::int64_t end = 0;
};

// The units of shard among units. Throws std::invalid_argument unless
// valid(shard).
UnitRange units(Shard shard, std::int64_t units);

// The shard's chunks of each level, one ChunkRange per level (empty where the
// shard has none of the level), for levels of chunksPerLevel chunks each.
std::vector<ChunkRange> parts(Shard shard, int levels, int chunksPerLevel);

// The chunks of a study of draws draws.
int chunkCount(int draws);

} // namespace studyshard
