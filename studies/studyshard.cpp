/*
 * Cuts a study's chunks into numbered shards by integer arithmetic, then maps a shard's run of
 * units back onto the levels.
 */
#include "studies/studyshard.h"

#include "studies/accuracystudy.h"

#include <algorithm>
#include <stdexcept>

namespace studyshard {

bool valid(Shard shard)
{
    return shard.index >= 1 && shard.index <= shard.count && shard.count <= kMaxShards;
}

std::string rule()
{
    return "I/N with 1 <= I <= N <= " + std::to_string(kMaxShards);
}

UnitRange units(Shard shard, std::int64_t units)
{
    if (!valid(shard))
        throw std::invalid_argument("The shard " + std::to_string(shard.index) + "/" +
                                    std::to_string(shard.count) + " is not " + rule());
    // A shard's end is the next one's first, so no unit is lost or doubled: 10 units over 3 shards
    // give 0..3, 3..6 and 6..10.
    return {(shard.index - 1) * units / shard.count, shard.index * units / shard.count};
}

std::vector<ChunkRange> parts(Shard shard, int levels, int chunksPerLevel)
{
    const UnitRange mine = units(shard, std::int64_t(levels) * chunksPerLevel);
    std::vector<ChunkRange> parts;
    for (int level = 0; level < levels; ++level) {
        const std::int64_t start = std::int64_t(level) * chunksPerLevel;
        const std::int64_t first =
            std::clamp(mine.first - start, std::int64_t(0), std::int64_t(chunksPerLevel));
        // Units 3..6 at 4 chunks a level become 3..4 of level 0 and 0..2 of level 1.
        const std::int64_t end = std::clamp(mine.end - start, first, std::int64_t(chunksPerLevel));
        parts.push_back({int(first), int(end)});
    }
    return parts;
}

int chunkCount(int draws)
{
    return (draws + AccuracyStudy::kChunkDraws - 1) / AccuracyStudy::kChunkDraws;
}

} // namespace studyshard
