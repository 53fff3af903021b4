/*
 * Turns shard files into one study's results: it checks that the files fit together, lays their
 * tallies out by level and chunk, then adds and summarises level by level. Units number the chunks
 * level by level, so unit u is chunk u % chunks of level u / chunks. The identity check has to
 * come first, because the later steps take levels, draws and chunk counts from the first file
 * alone. Until they are added, tallies are reached by pointers into the caller's files, which must
 * stay unchanged during the call.
 */
#include "studies/studymerge.h"

#include "studies/accuracystudy.h"
#include "studies/studysource.h"
#include "studies/studysummary.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace studymerge {

namespace {

[[noreturn]] void refuse(const std::string& what)
{
    throw StudyMergeError(what);
}

std::string quoted(const std::string& name)
{
    return "\u201c" + name + "\u201d";
}

std::string fingerprintText(const PartialStudy& partial)
{
    // Sixteen hex digits and the terminating null fill the buffer exactly; zero padding keeps all
    // fingerprints the same length.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx",
                  static_cast<unsigned long long>(partialstudy::fingerprint(partial)));
    return digits;
}

std::string shardText(studyshard::Shard shard)
{
    return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

// The first field two identities differ in, in words.
std::string difference(const std::vector<PartialStudy::Field>& a, const std::string& nameA,
                       const std::vector<PartialStudy::Field>& b, const std::string& nameB)
{
    // Runs to the longer list's length, so that an extra field at the end of either list is found
    // too.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i < a.size() && i < b.size() && a[i] == b[i])
            continue;
        if (i < a.size() && i < b.size() && a[i].first == b[i].first)
            return a[i].first + " is \u201c" + a[i].second + "\u201d in " + quoted(nameA) +
                   ", \u201c" + b[i].second + "\u201d in " + quoted(nameB);
        // The pair holds copies of both strings, and binding it to a const reference keeps it
        // alive until the return.
        const auto& [name, in] =
            i < a.size() ? std::pair(a[i].first, nameA) : std::pair(b[i].first, nameB);
        return name + " is set in " + quoted(in) + " only";
    }
    // Reached only for equal lists; requireOneStudy asks only after finding the lists unequal.
    return "nothing";
}

void requireOneStudy(const std::vector<ShardFile>& files)
{
    // Comparing each file with the first is enough, since files equal to the first are equal to
    // one another.
    const auto reference = partialstudy::identity(files.front().partial);
    for (std::size_t f = 1; f < files.size(); ++f) {
        const auto fields = partialstudy::identity(files[f].partial);
        if (fields != reference)
            refuse(quoted(files.front().name) + " and " + quoted(files[f].name) +
                   " are shards of different studies (fingerprints " +
                   fingerprintText(files.front().partial) + " and " +
                   fingerprintText(files[f].partial) +
                   "): " + difference(reference, files.front().name, fields, files[f].name));
    }
}

struct Covered
{
    // Never empty in coverage's result; file points into the vector given to merge.
    studyshard::UnitRange units;
    const ShardFile* file;
};

// The files' unit ranges in order, none given twice and none overlapping.
std::vector<Covered> coverage(const std::vector<ShardFile>& files, std::int64_t units)
{
    // Keyed by count and index, so 1/2 and 1/4 are different shards here and only their units can
    // clash. A repeated shard without units is caught as well, which the overlap check could not
    // do.
    std::map<std::pair<int, int>, const ShardFile*> seen;
    std::vector<Covered> covered;
    for (const ShardFile& file : files) {
        const studyshard::Shard shard = file.partial.shard;
        const auto [at, fresh] = seen.emplace(std::pair(shard.count, shard.index), &file);
        if (!fresh)
            refuse("shard " + shardText(shard) + " is given twice: " + quoted(at->second->name) +
                   " and " + quoted(file.name));
        const studyshard::UnitRange range = studyshard::units(shard, units);
        // With more shards than units some ranges are empty: over 3 units, shard 1 of 4 gets 0..0.
        // Kept in the list, an empty range starting where another file's range starts could be
        // taken for an overlap.
        if (range.end > range.first)
            covered.push_back({range, &file});
    }
    std::sort(covered.begin(), covered.end(),
              [](const Covered& a, const Covered& b) { return a.units.first < b.units.first; });
    // Once sorted by first unit, any overlap shows up between some pair of neighbours. Ranges that
    // merely touch, such as 0..5 and 5..10, pass because end is exclusive.
    for (std::size_t i = 1; i < covered.size(); ++i)
        if (covered[i].units.first < covered[i - 1].units.end)
            refuse("shards " + shardText(covered[i - 1].file->partial.shard) + " (" +
                   quoted(covered[i - 1].file->name) + ") and " +
                   shardText(covered[i].file->partial.shard) + " (" +
                   quoted(covered[i].file->name) + ") overlap");
    return covered;
}

// What is missing, in words: the shards when every file is of one split,
// else the draws of each level no file covers.
std::string missingText(const std::vector<ShardFile>& files, const std::vector<Covered>& covered,
                        std::int64_t units, const PartialStudy& study)
{
    const int count = files.front().partial.shard.count;
    const bool oneSplit = std::all_of(files.begin(), files.end(), [&](const ShardFile& f) {
        return f.partial.shard.count == count;
    });
    std::vector<std::string> gaps;
    if (oneSplit) {
        // Shards count from 1, so slot 0 stays unused. The indexing below relies on coverage
        // having run first: studyshard::units has then rejected any index outside 1..count.
        std::vector<bool> present(std::size_t(count) + 1, false);
        for (const ShardFile& f : files)
            present[std::size_t(f.partial.shard.index)] = true;
        for (int i = 1; i <= count; ++i) {
            const studyshard::UnitRange range = studyshard::units({i, count}, units);
            // An absent shard that has no units leaves no draws out, so it is not reported.
            if (!present[std::size_t(i)] && range.end > range.first)
                gaps.push_back(shardText({i, count}));
        }
        if (gaps.empty())
            return {};
        std::string text = gaps.size() == 1 ? "shard " : "shards ";
        // Names at most 20 gaps and counts the rest: 25 gaps end in "and 5 more".
        for (std::size_t g = 0; g < gaps.size() && g < 20; ++g)
            text += (g > 0 ? ", " : "") + gaps[g];
        if (gaps.size() > 20)
            text += " and " + std::to_string(gaps.size() - 20) + " more";
        return text + (gaps.size() == 1 ? " is" : " are") + " missing";
    }
    const int chunks = studyshard::chunkCount(study.draws);
    // The first unit not yet accounted for. As covered is sorted and free of overlaps, whatever
    // lies between next and a range's start is covered by no file.
    std::int64_t next = 0;
    const auto gap = [&](std::int64_t first, std::int64_t end) {
        // Cuts a gap at level boundaries, since draws are numbered afresh in each level. With 10
        // chunks a level, units 8..13 become chunks 8..10 of level 0 and 0..3 of level 1, ends
        // exclusive.
        for (std::int64_t u = first; u < end;) {
            const auto level = int(u / chunks);
            const std::int64_t levelEnd = std::min(end, std::int64_t(level + 1) * chunks);
            const ChunkRange range{int(u - std::int64_t(level) * chunks),
                                   int(levelEnd - std::int64_t(level) * chunks)};
            const int firstDraw = range.first * AccuracyStudy::kChunkDraws;
            // The last draw is printed inclusively, hence the minus one; drawsIn is given the
            // study's draws because the last chunk may be short.
            gaps.push_back(
                "draws " + std::to_string(firstDraw) + ".." +
                std::to_string(firstDraw + studysummary::drawsIn(range, study.draws) - 1) +
                " at noise level " + std::to_string(study.levels[std::size_t(level)]));
            u = levelEnd;
        }
    };
    for (const Covered& c : covered) {
        gap(next, c.units.first);
        next = c.units.end;
    }
    // The stretch after the last covered range, or all units when nothing is covered.
    gap(next, units);
    if (gaps.empty())
        return {};
    std::string text;
    for (std::size_t g = 0; g < gaps.size() && g < 20; ++g)
        text += (g > 0 ? ", " : "") + gaps[g];
    if (gaps.size() > 20)
        text += " and " + std::to_string(gaps.size() - 20) + " more";
    return text + " are missing";
}

// Level l's result from the chunks present, added in chunk order.
StudyResult levelResult(const PartialStudy& study, std::size_t l,
                        const std::vector<const StudyTally*>& chunks)
{
    const int noise = study.levels[l];
    std::vector<StudyComponent> components;
    std::optional<StudySource> source = study.source;
    // Only a uniform noise model takes the level's value; any other source keeps its own noise, as
    // atLevel would throw for it.
    if (source && studysource::sweepable(*source))
        source = studysource::atLevel(*source, noise);
    if (source) {
        const signalsource::ToneSource tones = studysource::toneSource(*source);
        const double variance = studysource::noiseVariance(*source);
        for (const int index : study.components)
            components.push_back(studysource::component(tones, *source, index, variance));
    } else {
        for (const int index : study.components)
            components.push_back(studysummary::component(index, study.harmonic, noise));
    }
    // One row for each window and estimator pair, the layout the summary is then made from.
    StudyTally total(study.windows.size() * study.estimators.size(), components.size());
    int covered = 0;
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        // A null entry is a chunk no file covers. Walking by chunk number makes the order of
        // addition independent of the order of the files.
        if (!chunks[c])
            continue;
        total.merge(*chunks[c]);
        covered += studysummary::drawsIn({int(c), int(c) + 1}, study.draws);
    }
    StudyResult result;
    result.noise = noise;
    result.harmonic = study.harmonic;
    result.source = source;
    result.draws = study.draws;
    result.drawsUsed = covered;
    result.windows = studysummary::windows(study.windows, study.estimators, components, total);
    return result;
}

} // namespace

MergedStudy merge(const std::vector<ShardFile>& files, bool partial)
{
    // Must precede the identity check, which reads files.front().
    if (files.empty())
        refuse("there are no shards to merge");
    requireOneStudy(files);
    MergedStudy merged;
    merged.study = files.front().partial;
    // The copy brought the first file's tallies along; they are dropped because merged.study is to
    // carry the identity only, and the tallies are read from files below.
    merged.study.parts.clear();
    const PartialStudy& study = merged.study;
    const int chunks = studyshard::chunkCount(study.draws);
    // Widened before multiplying, so that the product is formed in 64 bits.
    const std::int64_t units = std::int64_t(study.levels.size()) * chunks;
    const std::vector<Covered> covered = coverage(files, units);
    merged.missing = missingText(files, covered, units, study);
    if (!merged.missing.empty() && !partial)
        refuse(merged.missing + " (a partial merge takes what is there)");

    // Indexed by level, then chunk; null until a file supplies that chunk.
    std::vector<std::vector<const StudyTally*>> tallies(
        study.levels.size(), std::vector<const StudyTally*>(std::size_t(chunks), nullptr));
    for (const ShardFile& file : files)
        for (const PartialLevel& level : file.partial.parts) {
            const auto l =
                std::size_t(std::find(study.levels.begin(), study.levels.end(), level.noise) -
                            study.levels.begin());
            // Tally k belongs to chunk first + k: a part starting at chunk 4 with three tallies
            // fills slots 4, 5 and 6.
            for (std::size_t k = 0; k < level.tallies.size(); ++k)
                tallies[l][std::size_t(level.chunks.first) + k] = &level.tallies[k];
        }
    merged.drawsTotal = std::int64_t(study.levels.size()) * study.draws;
    for (std::size_t l = 0; l < study.levels.size(); ++l) {
        StudyResult result = levelResult(study, l, tallies[l]);
        merged.drawsCovered += result.drawsUsed;
        if (result.drawsUsed > 0)
            merged.results.push_back(std::move(result));
    }
    // A partial merge can get here with only shards that hold no units, such as shard 1 of 4 over
    // 3 units.
    if (merged.drawsCovered == 0)
        refuse("the shards cover none of the study's draws");
    return merged;
}

} // namespace studymerge
