// fftbench accuracy on a tone list, run as a user runs it: the numbers are
// those of the study of the same list run here, the records carry the list's
// settings and name its tones, a sweep varies the uniform model's range, and
// every bad value is a usage error naming its option.
#include "app/recordwriter.h"
#include "studies/accuracystudy.h"
#include "studies/accuracysweep.h"
#include "studies/records.h"
#include "tests/app/clirun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <vector>

namespace {

using clirun::fftbench;
using clirun::Outcome;

// Shared by the two tests below. toneSettings() spells out the same study without the command's
// parser, so a value changed here must be changed there too. The list mixes units on purpose:
// 100.3 and 700.2 are spectrum lines, while 1000hz is a frequency that only size and rate turn
// into a line.
const QStringList kToneStudy{"accuracy",
                             "--tones",
                             "100.3:1,1000hz:0.25,700.2:0.5:30",
                             "--noise-model",
                             "gaussian:0.02",
                             "--quantize",
                             "14:1.5",
                             "--size",
                             "4096",
                             "--rate",
                             "48000",
                             "--windows",
                             "Hamming,kaiser:8.6",
                             "--estimators",
                             "ratio,lobe-fit",
                             "--draws",
                             "48",
                             "--seed",
                             "9"};

// The in-process twin of kToneStudy.
StudySettings toneSettings()
{
    StudySettings s;
    // Filled by position: tones, noise model, quantization, size, rate. The first three are
    // neighbouring texts, so swapping them would still compile.
    s.source =
        StudySource{"100.3:1,1000hz:0.25,700.2:0.5:30", "gaussian:0.02", "14:1.5", 4096, 48000};
    // Windows and estimators stand in the command line's order, because the CSV is compared as one
    // text and its rows must come in the same sequence.
    s.windows = {fourier::parseWindowSpec("Hamming"), fourier::parseWindowSpec("kaiser:8.6")};
    s.estimators = {EstimatorKind::ratio, EstimatorKind::lobeFit};
    s.draws = 48;
    s.seed = 9;
    return s;
}

// The CSV the command's rows make of results, with the windows named as the
// command line names them.
std::string csvOf(const std::vector<StudyResult>& results, std::uint64_t seed)
{
    // The rows of all results are gathered before a single csv() call, so a sweep's levels form
    // one table instead of one table per level.
    std::vector<records::Record> rows;
    for (const StudyResult& result : results)
        for (records::Record& row : records::studyRecords(result, seed))
            rows.push_back(std::move(row));
    return recordwriter::csv(rows);
}

TEST(ToneStudyCommand, PrintsTheStudyOfTheListItWasGiven)
{
    // Equality to the last printed digit needs both runs to draw the same noise, hence the same
    // seed and number of draws on both sides.
    const Outcome csv = fftbench(kToneStudy);
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    AccuracyStudy study(toneSettings());
    EXPECT_EQ(csv.out.toStdString(), csvOf({study.run()}, 9));
    // The comparison above formats both sides with the same record code, so a wrong tone name
    // would pass it; this fixed text would not. The line is 1000 * 4096 / 48000 = 85.3333.
    EXPECT_TRUE(
        csv.out.contains("Hamming,lobe-fit,gaussian:0.02,48,9,tone 2 at 1000 Hz (line 85.3333),"));
}

TEST(ToneStudyCommand, JsonCarriesTheListsSettingsAndNamesEachTone)
{
    const Outcome outcome = fftbench(kToneStudy + QStringList{"--format", "json"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(outcome.out).object();
    // The list, noise model and quantization come back as the texts typed, while size and rate
    // come back as JSON numbers.
    const QJsonObject settings = json["settings"].toObject();
    EXPECT_EQ(settings["tones"].toString(), "100.3:1,1000hz:0.25,700.2:0.5:30");
    EXPECT_EQ(settings["noise_model"].toString(), "gaussian:0.02");
    EXPECT_EQ(settings["quantize"].toString(), "14:1.5");
    EXPECT_EQ(settings["size"].toDouble(), 4096);
    EXPECT_EQ(settings["rate_hz"].toDouble(), 48000);
    // These two keys belong to the built-in test signal, which a tone list replaces.
    EXPECT_FALSE(settings.contains("noise"));
    EXPECT_FALSE(settings.contains("freq"));
    const QJsonArray rows = json["rows"].toArray();
    // 2 windows, 2 estimators and 3 tones give 12 rows. The count is asserted first, since an
    // empty array would let the loop below pass without checking anything.
    ASSERT_EQ(rows.size(), 2 * 2 * 3);
    const char* names[] = {"tone 1 at line 100.3", "tone 2 at 1000 Hz (line 85.3333)",
                           "tone 3 at line 700.2"};
    // The tone varies fastest, so row r carries tone r % 3: row 4 must name the second tone.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonObject row = rows[r].toObject();
        EXPECT_EQ(row["component"].toString(), names[r % 3]);
        EXPECT_EQ(row["noise_model"].toString(), "gaussian:0.02");
        // The list is noisy here, so the bound is above 0 and the efficiency must be a number, not
        // null.
        EXPECT_GT(row["freq_crb_lines"].toDouble(), 0);
        EXPECT_TRUE(row["amp_efficiency"].isDouble());
    }
}

// Without noise the bound is 0: the efficiencies are left empty.
TEST(ToneStudyCommand, WithoutNoiseTheEfficiencyIsEmptyNeverNan)
{
    // Estimator, noise model and seed are left out, so the row must show their defaults: ratio,
    // none and 0.
    const Outcome outcome =
        fftbench({"accuracy", "--tones", "100.3:1", "--windows", "Hamming", "--draws", "16"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
    // One header and one row, from one window, one estimator and one tone. Asserted because
    // lines[1] is read next.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("Hamming,ratio,none,16,0,tone 1 at line 100.3,"))
        << lines[1].toStdString();
    // The row closes with a 0 and two empty fields.
    EXPECT_TRUE(lines[1].endsWith(",0,,")) << lines[1].toStdString();
    // Lower-casing catches every spelling of the two words. The header is searched as well, so a
    // column name containing "nan" or "inf" would fail here too.
    EXPECT_FALSE(outcome.out.toLower().contains("nan"));
    EXPECT_FALSE(outcome.out.toLower().contains("inf"));
}

// --noise-levels with --tones sweeps the uniform model's range: each level
// is the list's study at uniform:LEVEL.
TEST(ToneStudyCommand, ASweepVariesTheUniformModelsRange)
{
    // 0:40:20 gives the levels 0, 20 and 40, which take the place of the 50 in uniform:50.
    const Outcome outcome = fftbench({"accuracy", "--tones", "100.3:1,300.7:0.5", "--noise-model",
                                      "uniform:50", "--windows", "Hamming", "--draws", "16",
                                      "--seed", "4", "--noise-levels", "0:40:20"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    StudySettings settings;
    // The command line names neither size nor rate, so 2048 and 1000 must equal the command's
    // defaults.
    settings.source = StudySource{"100.3:1,300.7:0.5", "uniform:50", "", 2048, 1000};
    settings.windows = {fourier::parseWindowSpec("Hamming")};
    settings.draws = 16;
    settings.seed = 4;
    AccuracySweep sweep(settings, 0, 40, 20);
    // No per-level callback is needed: results() is read once wait() has returned.
    sweep.start([](const StudyResult&) {});
    sweep.wait();
    EXPECT_EQ(outcome.out.toStdString(), csvOf(sweep.results(), 4));
    EXPECT_TRUE(outcome.out.contains("Hamming,ratio,uniform:20,16,4,tone 2 at line 300.7,"));
}

// Each case runs the command once and checks exit code, output and message together.
TEST(ToneStudyCommand, BadValuesAreUsageErrorsNamingTheirOption)
{
    struct Case
    {
        QStringList args;
        // Text the error output must contain; a longer one also pins the wording of the
        // explanation.
        const char* says;
    };
    // A valid command by itself, so a case built on it can fail only through the options it
    // appends.
    const QStringList tone{"accuracy", "--tones", "100.3:1"};
    // The list values fail in different ways: 100.3 lacks an amplitude, 1500 lies above 1024, half
    // the default size, and 100.3 with 101 are only 0.7 of a line apart.
    for (const Case& c : std::vector<Case>{
             {{"accuracy", "--tones", "100.3"}, "--tones"},
             {{"accuracy", "--tones", "1500:1"}, "--tones"},
             {tone + QStringList{"--noise-model", "pink:1"}, "--noise-model"},
             {tone + QStringList{"--quantize", "25"}, "--quantize"},
             {tone + QStringList{"--rate", "-1"}, "--rate"},
             {tone + QStringList{"--size", "1000"}, "--size"},
             {tone + QStringList{"--noise", "30"}, "--noise sets the test signal"},
             {tone + QStringList{"--freq", "37"}, "--freq sets the test signal"},
             {tone + QStringList{"--noise-model", "gaussian:0.1", "--noise-levels", "0:50:10"},
              "--noise-levels: a sweep of --tones varies the range N of --noise-model "
              "uniform:N"},
             {tone + QStringList{"--noise-levels", "0:50:10"}, "--noise-levels"},
             {{"accuracy", "--size", "4096"}, "--size is the size of a tone list's study"},
             {{"accuracy", "--noise-model", "uniform:3"}, "--noise-model"},
             {{"accuracy", "--rate", "8000"}, "--rate"},
             {{"accuracy", "--tones", "100.3:1,101:1"}, "No tone of the list can be estimated"}}) {
        const Outcome outcome = fftbench(c.args);
        EXPECT_EQ(outcome.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_TRUE(outcome.err.contains(c.says)) << outcome.err.toStdString();
        // Exactly one newline: the message is a single line, with no usage text after it.
        EXPECT_EQ(outcome.err.count('\n'), 1) << outcome.err.toStdString();
    }
}

} // namespace
