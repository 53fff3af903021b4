// fftbench dynamic run as a user runs it: an ideal quantiser's bits by both
// methods, set harmonics in JSON and in one CSV row, bad options as usage
// errors, data that allow no figure as a run failure with its reason, and
// never a NaN or an infinity printed.
#include "converter/sourcespectrum.h"
#include "sources/signalsource.h"
#include "tests/app/clirun.h"
#include "tests/support/soundfilewriter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

namespace {

using clirun::Outcome;

Outcome dynamicCommand(const QStringList& args)
{
    return clirun::fftbench(QStringList{"dynamic"} + args);
}

QJsonObject figures(const Outcome& outcome)
{
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    return QJsonDocument::fromJson(outcome.out).object()["figures"].toObject();
}

void expectNoNaNOrInfinity(const Outcome& outcome)
{
    for (const QByteArray& text : {outcome.out.toLower(), outcome.err.toLower()}) {
        EXPECT_FALSE(text.contains("nan")) << text.toStdString();
        EXPECT_FALSE(text.contains("inf")) << text.toStdString();
    }
}

TEST(DynamicCommand, ReadsAnIdealQuantisersBitsByBothMethods)
{
    for (const char* method : {"fft", "sinefit"}) {
        const Outcome run =
            dynamicCommand({"--tones", "1000.37:0.99998:30", "--quantize", "16", "--size", "16384",
                            "--method", method, "--format", "json"});
        const QJsonObject f = figures(run);
        EXPECT_NEAR(f["enob_bits"].toDouble(), 16, 0.05) << method;
        EXPECT_NEAR(f["sinad_db"].toDouble(), 6.02 * 16 + 1.76, 0.3) << method;
        EXPECT_NEAR(f["fundamental_hz"].toDouble(), 1000.37 * 1000 / 16384, 1e-3) << method;
        expectNoNaNOrInfinity(run);
    }
}

// The samples of draw 0 of seed 0 of a tone list, as the commands make them
// (sourceoptions.h), with or without its noise and quantiser.
std::vector<double> drawOf(const char* tones, const char* noise, const char* quantize, int N)
{
    std::optional<signalsource::Quantiser> quantiser;
    if (quantize != nullptr)
        quantiser = signalsource::parseQuantiser(quantize);
    const signalsource::ToneSource source(
        signalsource::parseToneList(tones, signalsource::DefaultPhase::zero),
        signalsource::parseNoiseModel(noise), quantiser, N, 1000, tones);
    std::vector<double> samples;
    sourcespectrum::draw(source, samples);
    return samples;
}

// A tone below full scale through a converter with Gaussian noise: the bits
// read from the spectrum are those of the converter's own error, the
// samples less the ideal tone, by ENOB's definition (IEEE 1241),
// log2(2 FS / (sqrt(12) rms)), in which the tone's level has no part. The
// spectrum's noise is a mean of the same error's squares under the Kaiser
// 24 weights, which scatters about the plain mean by sqrt(2 sum w^4 /
// (sum w^2)^2), about 4 % at N = 4096: 0.03 bit, and 0.1 bit is three of
// those. A level term with its sign flipped moves the bits by
// 2 lg(A / FS) / lg 2: 2 bits at -6 dBFS, 6.6 at -26, 4 at -12.
TEST(DynamicCommand, ReadsTheBitsOfTheConvertersErrorWhateverTheTonesLevel)
{
    struct Case
    {
        const char* tones;
        const char* noise;
        const char* quantize;
        double fullScale;
    };
    for (const Case& c :
         {Case{"100.3:0.5", "gaussian:1e-3", "12", 1}, Case{"100.3:0.05", "gaussian:1e-3", "12", 1},
          Case{"331.7:0.5", "gaussian:3e-3", "10:2", 2}}) {
        const Outcome run =
            dynamicCommand({"--tones", c.tones, "--noise-model", c.noise, "--quantize", c.quantize,
                            "--size", "4096", "--format", "json"});
        const QJsonObject f = figures(run);
        const std::vector<double> converted = drawOf(c.tones, c.noise, c.quantize, 4096);
        const std::vector<double> ideal = drawOf(c.tones, "none", nullptr, 4096);
        double squares = 0;
        for (std::size_t k = 0; k < ideal.size(); ++k)
            squares += (converted[k] - ideal[k]) * (converted[k] - ideal[k]);
        const double rms = std::sqrt(squares / double(ideal.size()));
        const double enob = std::log2(2 * c.fullScale / (std::sqrt(12.0) * rms));
        EXPECT_NEAR(f["enob_bits"].toDouble(), enob, 0.1) << c.tones;
    }
}

// A tone with its second harmonic set at -70 dBc in white noise of which a
// Kaiser 24 lobe (15 lines of 2 sigma^2 / N) holds -72.3 dBc, averaged over
// 255 segments so that a lobe's noise is within a few percent of its mean.
// Each harmonic is read net of its whole lobe's noise: the second at
// -70 dBc, the others, not in the signal, below the noise or far under it
// (a lobe's noise less one line's would read -72.6 dBc), and THD is the
// second's alone.
TEST(DynamicCommand, ReadsHarmonicsNetOfTheNoiseTheirLobesHold)
{
    const QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("noisy.wav"));
    constexpr int N = 4096;
    const double pi = std::numbers::pi;
    std::mt19937_64 random(34);
    std::normal_distribution<double> noise(0.0, 1e-3);
    std::vector<double> values;
    for (int k = 0; k < 128 * N; ++k)
        values.push_back(0.5 * std::cos(2 * pi * 100.3 * k / N) +
                         0.5 * std::pow(10.0, -70 / 20.0) * std::cos(2 * pi * 200.6 * k / N + 1.1) +
                         noise(random));
    ASSERT_TRUE(testsupport::writeSoundFile(path, values));
    const QJsonObject f = figures(dynamicCommand(
        {"--input", path, "--size", QString::number(N), "--average", "--format", "json"}));
    const QJsonArray harmonics = f["harmonics"].toArray();
    ASSERT_EQ(harmonics.size(), 5);
    EXPECT_NEAR(harmonics[0].toObject()["level_dbc"].toDouble(), -70, 0.2);
    for (int i = 1; i < 5; ++i) {
        const QJsonValue level = harmonics[i].toObject()["level_dbc"];
        EXPECT_TRUE(level.isNull() || level.toDouble() < -78)
            << "order " << i + 2 << " at " << level.toDouble() << " dBc";
    }
    EXPECT_NEAR(f["thd_db"].toDouble(), -70, 0.2);
}

// 16-bit codes of a sine at 48 kHz, 0.1 dB below full scale: the codes
// libsndfile rounds it to are an ideal 16-bit converter's.
QString sixteenBitSine(const QTemporaryDir& dir)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("adc.wav"));
    std::vector<double> values;
    for (int k = 0; k < 32768; ++k)
        values.push_back(0.9886 * std::sin(2 * std::numbers::pi * 997.3 * k / 48000 + 0.4));
    EXPECT_TRUE(testsupport::writeSoundFile(path, values, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    return path;
}

TEST(DynamicCommand, ReadsARecordingsBitsByBothMethods)
{
    const QTemporaryDir dir;
    const QString path = sixteenBitSine(dir);
    for (const char* method : {"fft", "sinefit"}) {
        const Outcome run = dynamicCommand({"--input", path, "--size", "16384", "--average",
                                            "--method", method, "--format", "json"});
        const QJsonObject f = figures(run);
        EXPECT_NEAR(f["enob_bits"].toDouble(), 16, 0.1) << method;
        EXPECT_NEAR(f["fundamental_hz"].toDouble(), 997.3, 1e-3) << method;
        EXPECT_NEAR(f["fundamental_dbfs"].toDouble(), -0.1, 0.01) << method;
    }
    const Outcome missing = dynamicCommand({"--input", path + "-gone"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("adc.wav-gone")) << missing.err.toStdString();
}

TEST(DynamicCommand, ListsSetHarmonicsInJsonAndOneCsvRow)
{
    const QStringList signal{"--tones",       "701.3:0.5:0:-60/-90",
                             "--noise-model", "gaussian:1e-8",
                             "--size",        "16384",
                             "--rate",        "48000"};
    const QJsonObject f = figures(dynamicCommand(signal + QStringList{"--format", "json"}));
    const QJsonArray harmonics = f["harmonics"].toArray();
    ASSERT_EQ(harmonics.size(), 5);
    EXPECT_EQ(harmonics[0].toObject()["order"].toInt(), 2);
    EXPECT_NEAR(harmonics[0].toObject()["frequency_hz"].toDouble(), 2 * 701.3 * 48000 / 16384,
                1e-3);
    EXPECT_NEAR(harmonics[0].toObject()["level_dbc"].toDouble(), -60, 0.1);
    EXPECT_NEAR(harmonics[1].toObject()["level_dbc"].toDouble(), -90, 0.1);
    EXPECT_NEAR(f["thd_db"].toDouble(), -60, 0.1);
    EXPECT_NEAR(f["sfdr_db"].toDouble(), 60, 0.1);
    EXPECT_NEAR(f["fundamental_dbfs"].toDouble(), -6.02, 0.01);
    EXPECT_LT(f["noise_floor_dbfs_per_hz"].toDouble(), -150);

    const Outcome csv = dynamicCommand(signal + QStringList{"--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QList<QByteArray> lines = csv.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    for (const char* field : {"snr_db", "sinad_db", "thd_db", "sfdr_db", "sfdr_hz", "enob_bits",
                              "noise_floor_dbfs_per_hz", "fundamental_hz", "fundamental_dbfs",
                              "h2_frequency_hz", "h2_level_dbc"})
        EXPECT_TRUE(lines[0].contains(field)) << field;
}

TEST(DynamicCommand, BadOptionsAreUsageErrors)
{
    const QStringList tone{"--tones", "100.3:0.5"};
    const std::vector<std::pair<QStringList, const char*>> cases{
        {tone + QStringList{"--harmonics", "1"}, "--harmonics"},
        {tone + QStringList{"--harmonics", "101"}, "--harmonics"},
        {tone + QStringList{"--method", "guess"}, "--method"},
        {tone + QStringList{"--full-scale", "-1"}, "--full-scale"},
        {tone + QStringList{"--fundamental", "abc"}, "--fundamental"},
        {tone + QStringList{"--fundamental", "600"}, "--fundamental"},
        {QStringList{"--harmonics", "4"}, "--tones"},
    };
    for (const auto& [args, names] : cases) {
        const Outcome run = dynamicCommand(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(names)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(DynamicCommand, DataWithoutFiguresFailWithTheReason)
{
    const std::vector<std::pair<QStringList, const char*>> cases{
        {{"--tones", "3:0.5", "--size", "4096"}, "DC"},
        {{"--tones", "2045:0.5", "--size", "4096"}, "Nyquist"},
        {{"--tones", "100.3:0", "--noise-model", "gaussian:0.001", "--size", "4096"}, "no tone"},
        {{"--tones", "100.3:0", "--noise-model", "gaussian:0.001", "--size", "4096", "--method",
          "sinefit"},
         "no tone"},
    };
    for (const auto& [args, reason] : cases) {
        const Outcome run = dynamicCommand(args);
        EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(reason)) << run.err.toStdString();
        expectNoNaNOrInfinity(run);
    }
}

TEST(DynamicCommand, UnmeasuredFiguresAreNamedNotPrinted)
{
    const Outcome table = dynamicCommand({"--tones", "100.3:0.5", "--method", "sinefit"});
    ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
    EXPECT_TRUE(table.out.contains("not measurable")) << table.out.toStdString();
    expectNoNaNOrInfinity(table);
    const QJsonObject f = figures(
        dynamicCommand({"--tones", "100.3:0.5", "--method", "sinefit", "--format", "json"}));
    EXPECT_TRUE(f["thd_db"].isNull());
    EXPECT_FALSE(f["not_measurable"].toObject()["thd_db"].toString().isEmpty());
}

TEST(DynamicCommand, AClippedCaptureIsReported)
{
    const Outcome run =
        dynamicCommand({"--tones", "100.3:1.5", "--quantize", "8", "--method", "sinefit"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("clipped")) << run.err.toStdString();
}

} // namespace
