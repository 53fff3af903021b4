// A study split into shards: the split covers every chunk once, a shard's
// partial result reads back to the last bit, shards merged in any order and
// of any split give the unsplit study's result bit for bit, and a merge
// refuses shards that do not make one whole study, naming the files.
#include "studies/accuracystudy.h"
#include "studies/accuracysweep.h"
#include "studies/partialstudy.h"
#include "studies/studymerge.h"
#include "studies/studyshard.h"
#include "studies/studysummary.h"
#include "tests/studies/studybits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using studybits::bitsOf;

// 100 draws: six whole chunks and a short one.
StudySettings studySettings()
{
    StudySettings s;
    s.noise = 30;
    s.harmonic = 37;
    s.draws = 100;
    s.seed = 11;
    s.threads = 2;
    s.windows = {fourier::parseWindowSpec("Hamming"), fourier::parseWindowSpec("kaiser:8.6"),
                 fourier::parseWindowSpec("Blackman-Harris")};
    return s;
}

const std::vector<PartialStudy::Field> kLabels{{"program", "fftbench test"},
                                               {"note", "100% of it\non two lines"}};

// Shard shard of a study (levels empty) or of a sweep over levels, run and
// written as text.
std::string shardText(const StudySettings& settings, const std::vector<int>& levels,
                      studyshard::Shard shard)
{
    const int chunks = studyshard::chunkCount(settings.draws);
    std::vector<StudyResult> results;
    if (levels.empty()) {
        StudySettings part = settings;
        part.part = studyshard::parts(shard, 1, chunks).front();
        AccuracyStudy study(part);
        results.push_back(study.run());
    } else {
        AccuracySweep sweep(settings, levels.front(), levels.back(), levels[1] - levels[0],
                            studyshard::parts(shard, int(levels.size()), chunks));
        sweep.start([](const StudyResult&) {});
        sweep.wait();
        results = sweep.results();
    }
    return partialstudy::text(partialstudy::fromResults(settings, results, shard, kLabels));
}

std::vector<StudyResult> unsplit(const StudySettings& settings, const std::vector<int>& levels)
{
    if (levels.empty()) {
        AccuracyStudy study(settings);
        return {study.run()};
    }
    AccuracySweep sweep(settings, levels.front(), levels.back(), levels[1] - levels[0]);
    sweep.start([](const StudyResult&) {});
    sweep.wait();
    return sweep.results();
}

std::vector<ShardFile> filesOf(const std::vector<std::string>& texts,
                               const std::vector<std::size_t>& order)
{
    std::vector<ShardFile> files;
    for (const std::size_t i : order)
        files.push_back({"shard" + std::to_string(i + 1), partialstudy::read(texts[i])});
    return files;
}

std::vector<std::string> allShards(const StudySettings& settings, const std::vector<int>& levels,
                                   int count)
{
    std::vector<std::string> texts;
    for (int i = 1; i <= count; ++i)
        texts.push_back(shardText(settings, levels, {i, count}));
    return texts;
}

// Orders of n files: as numbered, reversed, and shuffled.
std::vector<std::vector<std::size_t>> ordersOf(std::size_t n)
{
    std::vector<std::size_t> forward(n);
    for (std::size_t i = 0; i < n; ++i)
        forward[i] = i;
    std::vector<std::size_t> backward(forward.rbegin(), forward.rend());
    std::vector<std::size_t> shuffled = forward;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(unsigned(n)));
    return {forward, backward, shuffled};
}

std::string refusal(const std::vector<ShardFile>& files, bool partial = false)
{
    try {
        studymerge::merge(files, partial);
    } catch (const StudyMergeError& e) {
        return e.what();
    }
    ADD_FAILURE() << "merged";
    return {};
}

std::string readRefusal(std::string_view text)
{
    try {
        partialstudy::read(text);
    } catch (const PartialStudyError& e) {
        return e.what();
    }
    return "read";
}

TEST(StudyShard, EveryUnitBelongsToExactlyOneShard)
{
    for (const int levels : {1, 3}) {
        for (const int chunks : {1, 7, 13}) {
            for (const int count : {1, 2, 3, 7, 13, 40}) {
                SCOPED_TRACE(std::to_string(levels) + " x " + std::to_string(chunks) + " in " +
                             std::to_string(count));
                std::vector<int> owners(std::size_t(levels * chunks), 0);
                for (int index = 1; index <= count; ++index) {
                    const auto parts = studyshard::parts({index, count}, levels, chunks);
                    ASSERT_EQ(parts.size(), std::size_t(levels));
                    for (int l = 0; l < levels; ++l)
                        for (int c = parts[std::size_t(l)].first; c < parts[std::size_t(l)].end;
                             ++c)
                            ++owners[std::size_t(l * chunks + c)];
                }
                EXPECT_EQ(std::count(owners.begin(), owners.end(), 1), levels * chunks);
            }
        }
    }
}

TEST(StudyShard, RefusesAShardOutsideItsSplit)
{
    for (const studyshard::Shard bad : {studyshard::Shard{0, 4}, studyshard::Shard{5, 4},
                                        studyshard::Shard{1, 0}, studyshard::Shard{1, 1000001}}) {
        EXPECT_FALSE(studyshard::valid(bad));
        EXPECT_THROW(studyshard::units(bad, 10), std::invalid_argument);
    }
    EXPECT_TRUE(studyshard::valid({1000000, 1000000}));
}

// Every long double, however odd, reads back to the same ten bytes.
TEST(PartialStudy, ExactTextReadsBackEveryBit)
{
    std::vector<long double> values{0.0L,
                                    -0.0L,
                                    1.0L,
                                    -0.1L,
                                    1.0L / 3,
                                    std::numeric_limits<long double>::max(),
                                    std::numeric_limits<long double>::min(),
                                    std::numeric_limits<long double>::denorm_min(),
                                    -std::numeric_limits<long double>::infinity(),
                                    std::numeric_limits<long double>::infinity()};
    std::mt19937_64 random(5);
    for (int i = 0; i < 2000; ++i) {
        long double v = 0;
        const std::uint64_t significand = random() | (std::uint64_t(1) << 63);
        std::memcpy(&v, &significand, 8);
        const auto exponent = std::uint16_t(random() % 0x7FFF);
        std::memcpy(reinterpret_cast<char*>(&v) + 8, &exponent, 2);
        values.push_back(i % 2 ? -v : v);
    }
    for (const long double v : values) {
        const std::string text = partialstudy::exactText(v);
        long double back = 0;
        ASSERT_TRUE(partialstudy::readExact(text, back)) << text;
        EXPECT_EQ(std::memcmp(&back, &v, 10), 0) << text;
    }
    long double nan = 0;
    ASSERT_TRUE(partialstudy::readExact(partialstudy::exactText(NAN), nan));
    EXPECT_TRUE(std::isnan(nan));
    long double ignored = 0;
    for (const char* bad : {"", "0x", "1.5", "0x1.8p+1", "0x12345678901234567p0", "0x1p", "0xgp1",
                            "0x1p+1x", "0x1p99999"})
        EXPECT_FALSE(partialstudy::readExact(bad, ignored)) << bad;
}

TEST(PartialStudy, TextReadsBackToTheSameShard)
{
    const std::string text = shardText(studySettings(), {}, {2, 3});
    const PartialStudy partial = partialstudy::read(text);
    EXPECT_EQ(partialstudy::text(partial), text);
    EXPECT_EQ(partial.labels, kLabels);
    EXPECT_EQ(partial.shard, (studyshard::Shard{2, 3}));
    ASSERT_EQ(partial.parts.size(), 1u);
    EXPECT_EQ(partial.parts[0].chunks, (ChunkRange{2, 4}));
    EXPECT_EQ(partial.estimators, std::vector<EstimatorKind>{EstimatorKind::ratio});
}

// The whole point: N = 1, 2, 3, 7 and one chunk per shard, merged in three
// orders, give the unsplit study's result to the last bit.
TEST(StudyMerge, AnySplitInAnyOrderIsTheUnsplitStudyBitForBit)
{
    const StudySettings settings = studySettings();
    const std::vector<std::uint64_t> reference = bitsOf(unsplit(settings, {}));
    for (const int count : {1, 2, 3, 7, settings.draws / AccuracyStudy::kChunkDraws}) {
        const std::vector<std::string> texts = allShards(settings, {}, count);
        for (const auto& order : ordersOf(texts.size())) {
            const MergedStudy merged = studymerge::merge(filesOf(texts, order), false);
            EXPECT_EQ(bitsOf(merged.results), reference) << count << " shards";
            EXPECT_EQ(merged.drawsCovered, settings.draws);
            EXPECT_TRUE(merged.missing.empty());
        }
    }
}

// With several estimators the shards carry every (window, estimator) row,
// and their merge is still the unsplit study to the bit; the ratio rows are
// those of a study of ratio alone.
TEST(StudyMerge, ASplitStudyOfSeveralEstimatorsIsTheUnsplitStudyBitForBit)
{
    StudySettings settings = studySettings();
    settings.windows.resize(2);
    settings.estimators = {EstimatorKind::lobeFit, EstimatorKind::ratio, EstimatorKind::quinn2};
    const std::vector<StudyResult> whole = unsplit(settings, {});
    ASSERT_EQ(whole[0].windows.size(), 6u);
    for (const int count : {1, 3, 7}) {
        const std::vector<std::string> texts = allShards(settings, {}, count);
        EXPECT_NE(texts[0].find("estimators lobe-fit,ratio,quinn2\n"), std::string::npos);
        const MergedStudy merged =
            studymerge::merge(filesOf(texts, ordersOf(texts.size())[0]), false);
        EXPECT_EQ(bitsOf(merged.results), bitsOf(whole)) << count << " shards";
        ASSERT_EQ(merged.results[0].windows.size(), 6u);
        EXPECT_EQ(merged.results[0].windows[4].estimator, EstimatorKind::ratio);
    }
    StudySettings ratioAlone = settings;
    ratioAlone.estimators = {EstimatorKind::ratio};
    const std::vector<StudyResult> ratio = unsplit(ratioAlone, {});
    for (std::size_t w = 0; w < 2; ++w) {
        StudyResult one = whole[0];
        StudyResult other = ratio[0];
        one.windows = {whole[0].windows[w * 3 + 1]};
        other.windows = {ratio[0].windows[w]};
        EXPECT_EQ(bitsOf(one), bitsOf(other)) << "window " << w;
    }
}

// Shards of one study with other estimators are not one study.
TEST(StudyMerge, RefusesShardsOfOtherEstimators)
{
    StudySettings settings = studySettings();
    settings.draws = 32;
    const std::string ratio = shardText(settings, {}, {1, 2});
    settings.estimators = {EstimatorKind::ratio, EstimatorKind::candan};
    const std::string both = shardText(settings, {}, {2, 2});
    EXPECT_THROW(studymerge::merge(
                     {{"a", partialstudy::read(ratio)}, {"b", partialstudy::read(both)}}, false),
                 StudyMergeError);
}

// A sweep splits over levels x chunks: a shard may end inside a level.
TEST(StudyMerge, ASplitSweepIsTheUnsplitSweepBitForBit)
{
    StudySettings settings = studySettings();
    settings.windows.resize(2);
    const std::vector<int> levels{0, 25, 50};
    const std::vector<std::uint64_t> reference = bitsOf(unsplit(settings, levels));
    for (const int count : {1, 2, 5, 21}) {
        const std::vector<std::string> texts = allShards(settings, levels, count);
        for (const auto& order : ordersOf(texts.size())) {
            const MergedStudy merged = studymerge::merge(filesOf(texts, order), false);
            EXPECT_EQ(bitsOf(merged.results), reference) << count << " shards";
            EXPECT_EQ(merged.drawsTotal, 3 * settings.draws);
        }
    }
}

// The merge adds the chunks in chunk order to an empty tally, the unsplit
// study's order. Long double sums of errors of one size rarely show another
// order in a double's bits, so here the first two chunks' means cancel: in
// chunk order the later chunks' small means survive, in another they are lost.
TEST(StudyMerge, AddsChunksInTheUnsplitStudysOrder)
{
    PartialStudy partial = partialstudy::read(shardText(studySettings(), {}, {1, 1}));
    StudyTally expected(partial.windows.size(), partial.components.size());
    std::vector<StudyTally>& tallies = partial.parts[0].tallies;
    for (std::size_t k = 0; k < tallies.size(); ++k) {
        const int draws = k + 1 < tallies.size() ? 16 : 4;
        const long double mean = k == 0 ? 1e20L : k == 1 ? -1e20L : 1.0L + 0.1L * k;
        const ErrorTally::State state{draws, mean, 0.3L * k, mean * mean, 0.7L * k};
        for (std::size_t w = 0; w < partial.windows.size(); ++w)
            for (std::size_t c = 0; c < partial.components.size(); ++c)
                tallies[k].set(w, c, ErrorTally(state), ErrorTally(state), 0);
        expected.merge(tallies[k]);
    }
    const MergedStudy merged = studymerge::merge({{"all", partial}}, false);
    std::vector<StudyComponent> components;
    for (const int index : partial.components)
        components.push_back(studysummary::component(index, partial.harmonic, partial.levels[0]));
    StudyResult reference = merged.results[0];
    reference.windows =
        studysummary::windows(partial.windows, partial.estimators, components, expected);
    EXPECT_EQ(bitsOf(merged.results[0]), bitsOf(reference));
}

// Shards of two splits fit together where their chunks tile the study.
TEST(StudyMerge, ShardsOfDifferentSplitsThatTileTheStudyMerge)
{
    const StudySettings settings = studySettings();
    const std::vector<std::string> texts{shardText(settings, {}, {1, 2}),
                                         shardText(settings, {}, {3, 4}),
                                         shardText(settings, {}, {4, 4})};
    const MergedStudy merged = studymerge::merge(filesOf(texts, {2, 0, 1}), false);
    EXPECT_EQ(bitsOf(merged.results), bitsOf(unsplit(settings, {})));
}

TEST(StudyMerge, RefusesShardsOfDifferentStudiesNamingTheField)
{
    StudySettings other = studySettings();
    other.seed = 12;
    const std::vector<std::string> texts{shardText(studySettings(), {}, {1, 2}),
                                         shardText(other, {}, {2, 2})};
    const std::string message = refusal(filesOf(texts, {0, 1}));
    EXPECT_NE(message.find("\u201cshard1\u201d and \u201cshard2\u201d are shards of different "
                           "studies"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("seed is \u201c11\u201d in \u201cshard1\u201d, \u201c12\u201d in "
                           "\u201cshard2\u201d"),
              std::string::npos)
        << message;
}

TEST(StudyMerge, RefusesAShardTwiceAndOverlappingShards)
{
    const StudySettings settings = studySettings();
    const std::vector<std::string> texts{shardText(settings, {}, {1, 2}),
                                         shardText(settings, {}, {2, 2}),
                                         shardText(settings, {}, {2, 4})};
    std::vector<ShardFile> twice = filesOf(texts, {0, 1, 1});
    twice[2].name = "copy";
    EXPECT_EQ(refusal(twice), "shard 2/2 is given twice: \u201cshard2\u201d and \u201ccopy\u201d");
    EXPECT_EQ(refusal(filesOf(texts, {2, 0})),
              "shards 1/2 (\u201cshard1\u201d) and 2/4 (\u201cshard3\u201d) overlap");
}

TEST(StudyMerge, RefusesMissingShardsUnlessPartialAndSaysWhatIsCovered)
{
    const StudySettings settings = studySettings();
    const std::vector<std::string> texts = allShards(settings, {}, 4);
    EXPECT_EQ(refusal(filesOf(texts, {3, 0})),
              "shards 2/4, 3/4 are missing (a partial merge takes what is there)");
    const MergedStudy merged = studymerge::merge(filesOf(texts, {3, 0}), true);
    EXPECT_EQ(merged.missing, "shards 2/4, 3/4 are missing");
    // Shard 1/4 has chunks 0 .. 0, shard 4/4 chunks 5 .. 6 (16 + 4 draws).
    EXPECT_EQ(merged.drawsCovered, 16 + 20);
    ASSERT_EQ(merged.results.size(), 1u);
    EXPECT_EQ(merged.results[0].drawsUsed, 36);
    EXPECT_EQ(merged.results[0].windows[0].components[0].line.count, 36);
    // Of two splits, the gap is told in draws.
    const std::vector<std::string> mixed{shardText(settings, {}, {1, 2}),
                                         shardText(settings, {}, {4, 4})};
    EXPECT_EQ(refusal(filesOf(mixed, {0, 1})),
              "draws 48..79 at noise level 30 are missing (a partial merge takes what is there)");
}

// An empty shard (more shards than chunks) merges, but alone covers nothing.
TEST(StudyMerge, AnEmptyShardAloneCoversNothing)
{
    StudySettings settings = studySettings();
    settings.draws = 20;
    const std::vector<std::string> texts = allShards(settings, {}, 3);
    EXPECT_TRUE(partialstudy::read(texts[0]).parts.empty());
    EXPECT_EQ(refusal(filesOf(texts, {0}), true), "the shards cover none of the study's draws");
    EXPECT_EQ(bitsOf(studymerge::merge(filesOf(texts, {0, 1, 2}), false).results),
              bitsOf(unsplit(settings, {})));
}

// A file cut short anywhere, or with any byte changed, is refused as a
// whole, never read in part.
TEST(PartialStudy, ACutOrAlteredTextIsRefused)
{
    const std::string text = shardText(studySettings(), {}, {1, 3});
    for (std::size_t length = 0; length < text.size(); ++length) {
        const bool lineEnd = length > 0 && text[length - 1] == '\n';
        if (!lineEnd && length % 97 != 0)
            continue;
        const std::string message = readRefusal(text.substr(0, length));
        EXPECT_TRUE(message.find("cut short") != std::string::npos ||
                    message.find("not a partial study") != std::string::npos)
            << length << ": " << message;
    }
    for (std::size_t at = 0; at < text.size(); at += 101) {
        std::string altered = text;
        altered[at] = altered[at] == '1' ? '2' : '1';
        EXPECT_NE(readRefusal(altered), "read") << at;
    }
    EXPECT_NE(readRefusal(text + "more\n"), "read");
    EXPECT_NE(readRefusal("window,noise\nHamming,30\n").find("not a partial study"),
              std::string::npos);
}

// A file whose checksum was made to match its changed contents is still
// checked line by line: the counts must add up to the chunk's draws, and the
// fingerprint must be that of the identity.
TEST(PartialStudy, ContentsAreCheckedBeyondTheChecksum)
{
    const std::string text = shardText(studySettings(), {}, {1, 3});
    const std::size_t end = text.rfind("end ");
    const auto reseal = [&](const std::string& body) {
        std::uint64_t hash = 0xcbf29ce484222325u;
        for (const char c : body) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3u;
        }
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
        return body + "end " + digits + "\n";
    };
    EXPECT_EQ(readRefusal(reseal(text.substr(0, end))), "read");
    std::string seed = text.substr(0, end);
    seed.replace(seed.find("seed 11"), 7, "seed 12");
    EXPECT_NE(readRefusal(reseal(seed)).find("fingerprint does not match"), std::string::npos);
    std::string count = text.substr(0, end);
    const std::size_t chunk = count.find("chunk 0 0 16 ");
    ASSERT_NE(chunk, std::string::npos);
    count.replace(chunk, 10, "chunk 0 1 ");
    EXPECT_NE(readRefusal(reseal(count)).find("do not add up to its 16 draws"), std::string::npos);
}

} // namespace

namespace {

// A tone list's study: 100 draws (six whole chunks and a short one), a
// quantiser and the bench's noise, so a sweep can vary it.
StudySettings toneStudySettings()
{
    StudySettings s = studySettings();
    s.source =
        StudySource{"100.3:1,1000hz:0.5:random,180.7:0.25:30", "uniform:20", "12", 1024, 8000};
    s.estimators = {EstimatorKind::ratio, EstimatorKind::jacobsen};
    return s;
}

// Split tone-list studies and sweeps merge to the unsplit ones bit for bit,
// and the shards read back with the list's text forms, N and rate.
TEST(StudyMerge, ASplitToneListStudyOrSweepIsTheUnsplitOneBitForBit)
{
    StudySettings settings = toneStudySettings();
    for (const std::vector<int>& levels : {std::vector<int>{}, std::vector<int>{0, 25, 50}}) {
        if (!levels.empty())
            settings.windows.resize(1);
        const std::vector<StudyResult> whole = unsplit(settings, levels);
        const std::vector<std::uint64_t> reference = bitsOf(whole);
        for (const int count : {1, 3, 7}) {
            const std::vector<std::string> texts = allShards(settings, levels, count);
            EXPECT_EQ(partialstudy::read(texts[0]).source, settings.source);
            for (const auto& order : ordersOf(texts.size())) {
                const MergedStudy merged = studymerge::merge(filesOf(texts, order), false);
                EXPECT_EQ(bitsOf(merged.results), reference)
                    << count << " shards of " << levels.size() << " levels";
                ASSERT_EQ(merged.results.size(), whole.size());
                for (std::size_t l = 0; l < whole.size(); ++l) {
                    EXPECT_EQ(merged.results[l].source, whole[l].source);
                    EXPECT_EQ(merged.results[l].windows[0].components[1].name,
                              "tone 2 at 1000 Hz (line 128)");
                }
            }
        }
    }
}

// Shards of the bench's signal and of a list, or of lists differing in any
// text form, N or rate, are shards of different studies: the source differs.
TEST(StudyMerge, RefusesShardsOfAnotherSource)
{
    const std::string tones = shardText(toneStudySettings(), {}, {1, 2});
    const auto other = [](auto change) {
        StudySettings settings = toneStudySettings();
        change(*settings.source);
        return shardText(settings, {}, {2, 2});
    };
    const std::vector<std::string> others{
        shardText(studySettings(), {}, {2, 2}),
        other([](StudySource& s) { s.tones = "100.3:1,1000hz:0.5:random,180.7:0.25:31"; }),
        other([](StudySource& s) { s.noiseModel = "uniform:21"; }),
        other([](StudySource& s) { s.quantize = "12:1"; }),
        other([](StudySource& s) { s.size = 2048; }),
        other([](StudySource& s) { s.sampleRate = 8000.5; })};
    for (const std::string& text : others) {
        const std::string message = refusal(filesOf({tones, text}, {0, 1}));
        EXPECT_NE(message.find("are shards of different studies"), std::string::npos) << message;
        EXPECT_NE(message.find("source is \u201ctone list"), std::string::npos) << message;
    }
}

// A list that cannot be drawn, or levels its noise model has none of, make
// a shard that is not one of a study, even with its checksum resealed.
TEST(PartialStudy, AToneListsFieldsAreCheckedAsAStudyChecksThem)
{
    StudySettings settings = toneStudySettings();
    settings.source->noiseModel = "gaussian:0.1";
    PartialStudy partial = partialstudy::read(shardText(settings, {}, {1, 2}));
    EXPECT_EQ(partial.levels, std::vector<int>{0});
    EXPECT_EQ(partial.harmonic, 0);
    const auto reread = [](const PartialStudy& p) {
        try {
            partialstudy::read(partialstudy::text(p));
        } catch (const PartialStudyError& e) {
            return std::string(e.what());
        }
        return std::string("read");
    };
    EXPECT_EQ(reread(partial), "read");
    PartialStudy swept = partial;
    swept.levels = {0, 10};
    EXPECT_NE(reread(swept).find("has no level to vary"), std::string::npos) << reread(swept);
    PartialStudy undrawable = partial;
    undrawable.source->tones = "100.3:1,900:1";
    EXPECT_NE(reread(undrawable).find("tone 2 lies at line"), std::string::npos)
        << reread(undrawable);
    PartialStudy beyond = partial;
    beyond.components = {0, 3};
    EXPECT_NE(reread(beyond).find("outside what a study accepts"), std::string::npos)
        << reread(beyond);
}

} // namespace
