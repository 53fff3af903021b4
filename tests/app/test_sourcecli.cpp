// The signal options of export and measure, run as a user runs them: the
// bench signal through --size is the window's export byte for byte, a tone
// list's tones are found where they are and at their level (and a hidden one
// reported missing, not invented), clipping is told, and every bad value is a
// usage error naming its option.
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
#include <fstream>
#include <numbers>
#include <vector>

namespace {

using clirun::fftbench;
using clirun::Outcome;

// Parses the standard output of a run that must succeed. The exit code is checked with EXPECT
// because gtest's ASSERT macros work only in void functions, so after a failed run parsing still
// goes on. Output that isn't a JSON object gives an empty object, whose "rows" are empty, and
// callers that index rows must assert their count first.
QJsonObject json(const Outcome& outcome)
{
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    return QJsonDocument::fromJson(outcome.out).object();
}

TEST(SourceOptions, BenchSignalAtTheWindowsSizeIsTheWindowsExport)
{
    // The empty list compares the defaults. The other lists change the window, the noise, the
    // frequency, the type and the chart, so the two ways of making the signal must agree beyond
    // their default settings.
    for (const QStringList& settings :
         {QStringList{}, QStringList{"--window", "Hamming", "--noise", "20", "--freq", "37"},
          QStringList{"--window", "kaiser:8.6", "--type", "phase", "--noise", "5"},
          QStringList{"--chart", "input", "--noise", "100", "--freq", "3"}}) {
        const Outcome window = fftbench(QStringList{"export", "--csv", "-"} + settings);
        // The settings follow in both commands, so the two differ by --size 2048 alone. The exit
        // code of this run isn't asserted: a failure shows as output that differs from the
        // window's.
        const Outcome sized =
            fftbench(QStringList{"export", "--size", "2048", "--csv", "-"} + settings);
        ASSERT_EQ(window.exitCode, 0) << window.err.toStdString();
        EXPECT_EQ(sized.out, window.out) << settings.join(' ').toStdString();
        // Two empty outputs would also be equal, so the export must hold a real amount of data for
        // the comparison to mean something.
        EXPECT_GT(window.out.count('\n'), 1000);
    }
}

TEST(SourceOptions, BenchSignalAtAnotherSizeMeasuresItsComponentsThere)
{
    // The size is four times the 2048 of the test above, so a component's line must be worked out
    // anew for 8192 points and not carried over.
    const QJsonObject result = json(fftbench({"measure", "--size", "8192", "--freq", "37",
                                              "--window", "Blackman-Harris", "--format", "json"}));
    const QJsonArray rows = result["rows"].toArray();
    ASSERT_EQ(rows.size(), 3);
    for (const QJsonValue& row : rows) {
        const QJsonObject r = row.toObject();
        EXPECT_EQ(r["status"].toString(), "ok");
        EXPECT_NEAR(r["estimated_line"].toDouble(), r["true_line"].toDouble(), 1e-4);
    }
    EXPECT_NEAR(rows[0].toObject()["true_line"].toDouble(), 0.5 / (2 * M_PI) * 8192, 1e-9);
}

TEST(SourceOptions, AToneListsToneIsFoundAtItsLineAndLevel)
{
    // The line within the estimator's promise with a window it is made for,
    // the level within 0.01 dB with a flat top.
    struct Case
    {
        const char* window;
        // Both numbers are tolerances, in lines and in dB, and not expected values.
        // Blackman-Harris gets the tight line and the loose level, hft95 the reverse.
        double line;
        double levelDb;
    };
    for (const Case c : {Case{"Blackman-Harris", 1e-5, 0.05}, Case{"hft95", 1e-3, 0.01}}) {
        const QJsonObject result =
            json(fftbench({"measure", "--tones", "1000.37:0.25:40", "--size", "8192", "--window",
                           c.window, "--format", "json"}));
        const QJsonArray rows = result["rows"].toArray();
        ASSERT_EQ(rows.size(), 1) << c.window;
        const QJsonObject tone = rows[0].toObject();
        // Without --known-tones a listed tone is searched for and its row says "found" or
        // "missing". With that option, and for the bench signal, the row of a measured tone says
        // "ok".
        EXPECT_EQ(tone["status"].toString(), "found");
        EXPECT_NEAR(tone["line"].toDouble(), 1000.37, c.line) << c.window;
        // An amplitude of 0.25 is 20 log10(0.25) = -12.04 dBFS, as an amplitude of 1 is full
        // scale.
        EXPECT_NEAR(tone["level_dbfs"].toDouble(), 20 * std::log10(0.25), c.levelDb) << c.window;
        // No --rate is given and the expected value takes 1000 Hz: 1000.37 * 1000 / 8192 =
        // 122.1155 Hz. One line is 0.122 Hz here, so this tolerance is looser than the one on the
        // line and checks the conversion, not the estimator.
        EXPECT_NEAR(tone["frequency_hz"].toDouble(), 1000.37 * 1000 / 8192, 1e-3);
    }
}

// Every estimator, chosen on the command line, places a lone noise-free tone
// of the tone list within the precision its header states for the window
// (the same bounds its own tests hold it to), between lines and on one;
// amplitude tolerances are in percent, as measure prints the error.
TEST(SourceOptions, EachEstimatorPlacesALoneToneWithinItsStatedPrecision)
{
    struct Case
    {
        const char* estimator;
        const char* window;
        // Largest error allowed in the position, in lines; the next field is the largest amplitude
        // error in percent, so 5e-4 there means 5e-6 of the amplitude.
        double lines;
        double percent;
    };
    const Case cases[] = {
        {"ratio", "hft95", 2e-4, 5e-4},         {"dtft-peak", "Hamming", 5e-4, 5e-2},
        {"quinn2", "Rectangle", 2e-3, 0.1},     {"candan", "Rectangle", 1e-5, 0.3},
        {"jacobsen", "Cos2", 1e-8, 1e-4},       {"parabolic", "Gauss", 4e-3, 0.1},
        {"lobe-fit", "kaiser:8.6", 2e-9, 4e-7},
    };
    for (const Case& c : cases) {
        // On a line, a quarter past it and halfway to the next, where the two nearest lines are
        // equally far. The positions are kept as text because they are pasted into the tone list,
        // giving for example "100.25:1:40".
        for (const char* line : {"100", "100.25", "100.5"}) {
            const QString tones = QString::fromLatin1(line) + QStringLiteral(":1:40");
            // An --estimator for a tone list is accepted only together with --known-tones; without
            // it the command is a usage error, as BadValuesAreUsageErrorsNamingTheirOption checks.
            // Noise is turned off so that the error left is the estimator's own.
            const QJsonObject result = json(fftbench(
                {"measure", "--tones", tones, "--noise-model", "none", "--window", c.window,
                 "--estimator", c.estimator, "--known-tones", "--format", "json"}));
            const QJsonArray rows = result["rows"].toArray();
            ASSERT_EQ(rows.size(), 1) << c.estimator << " at " << line;
            const QJsonObject tone = rows[0].toObject();
            // The settings in the output name the estimator that ran, so a run that ignored the
            // option and used another one can't pass on its precision.
            EXPECT_EQ(result["settings"]["estimator"].toString(), c.estimator);
            EXPECT_EQ(tone["status"].toString(), "ok") << c.estimator << " at " << line;
            // The error has a sign, so its size is compared. An absent error would read as 0 and
            // meet the bound, which is why the status is checked first.
            EXPECT_LE(std::abs(tone["error_lines"].toDouble()), c.lines)
                << c.estimator << " / " << c.window << " at " << line;
            EXPECT_LE(std::abs(tone["error_percent"].toDouble()), c.percent)
                << c.estimator << " / " << c.window << " at " << line;
        }
    }
}

// A DC offset beside a tone is no tone: measure lists the tone alone, with
// no "extra" tone at the first lines (it listed one of 0.164 at line 1).
TEST(SourceOptions, AnOffsetIsNoExtraTone)
{
    for (const char* window : {"hft95", "kaiser:24", "Blackman-Harris"}) {
        const QJsonArray rows =
            json(fftbench({"measure", "--tones", "1000hz:0.5,dc:0.1", "--rate", "48000", "--size",
                           "16384", "--window", window, "--format", "json"}))["rows"]
                .toArray();
        ASSERT_EQ(rows.size(), 1) << window;
        EXPECT_EQ(rows[0].toObject()["status"].toString(), "found") << window;
        EXPECT_NEAR(rows[0].toObject()["frequency_hz"].toDouble(), 1000, 1e-3) << window;
    }
}

TEST(SourceOptions, AWeakToneHiddenByTheRectanglesLeakageIsMissingNotInvented)
{
    const QStringList pair{"measure",       "--tones",       "199.75:1,202.75:0.001",
                           "--noise-model", "gaussian:1e-7", "--size",
                           "4096",          "--format",      "json"};
    const QJsonArray kaiser =
        json(fftbench(pair + QStringList{"--window", "kaiser:9"}))["rows"].toArray();
    ASSERT_EQ(kaiser.size(), 2);
    EXPECT_EQ(kaiser[0].toObject()["status"].toString(), "found");
    EXPECT_EQ(kaiser[1].toObject()["status"].toString(), "found");
    const QJsonArray rectangle =
        json(fftbench(pair + QStringList{"--window", "Rectangle"}))["rows"].toArray();
    ASSERT_EQ(rectangle.size(), 2);
    EXPECT_EQ(rectangle[0].toObject()["status"].toString(), "found");
    EXPECT_EQ(rectangle[1].toObject()["status"].toString(), "missing");
    // A missing tone keeps its row, so the rows still match the list, but it has a null line and
    // no made-up position.
    EXPECT_TRUE(rectangle[1].toObject()["line"].isNull());
}

// Two listed tones 0.8 line apart, 40 dB apart: the finder sees one peak,
// the strong tone's (the weak one is within its lobe). That peak is the
// strong tone, found within the weak one's pull on it (1 % of amplitude,
// 0.09 dB), and the weak one is missing, in whichever order they are listed.
TEST(SourceOptions, OnePeakForTwoListedTonesIsTheStrongOnes)
{
    struct Case
    {
        const char* tones;
        int strong; // row of the strong tone
    };
    for (const Case c : {Case{"100:1,100.8:0.01", 0}, Case{"100.8:0.01,100:1", 1}}) {
        const Outcome run =
            fftbench({"measure", "--tones", c.tones, "--size", "4096", "--format", "json"});
        const QJsonArray rows = json(run)["rows"].toArray();
        ASSERT_EQ(rows.size(), 2) << c.tones;
        const QJsonObject strong = rows[c.strong].toObject();
        // With two rows, 1 - strong is the other one: 1 when the strong tone is row 0, and 0 when
        // it is row 1.
        const QJsonObject weak = rows[1 - c.strong].toObject();
        // Rows keep the order of the list, whichever tone is stronger. The comparison is exact
        // because the listed 100 must come back as given, unmeasured.
        EXPECT_EQ(strong["true_line"].toDouble(), 100);
        EXPECT_EQ(strong["status"].toString().toStdString(), "found") << c.tones;
        EXPECT_NEAR(strong["line"].toDouble(), 100, 0.02) << c.tones;
        EXPECT_NEAR(strong["error_db"].toDouble(), 0, 0.1) << c.tones;
        EXPECT_EQ(weak["status"].toString().toStdString(), "missing") << c.tones;
        EXPECT_TRUE(weak["error_db"].isNull()) << c.tones;
    }
}

TEST(SourceOptions, TheQuantiserSaysWhenItClips)
{
    // A peak of 1.5 passes full scale, which is 1, so the crests of the tone must be cut off.
    const Outcome clipping =
        fftbench({"measure", "--tones", "100:1.5", "--quantize", "8", "--format", "json"});
    // Clipping is a warning: the run still succeeds, and the message goes to standard error so
    // that the JSON on standard output stays parseable.
    EXPECT_EQ(clipping.exitCode, 0);
    EXPECT_GT(json(clipping)["settings"].toObject()["clipped_samples"].toDouble(), 0);
    EXPECT_TRUE(clipping.err.contains("the quantiser clipped")) << clipping.err.toStdString();
    const Outcome within =
        fftbench({"measure", "--tones", "100:0.5", "--quantize", "8", "--format", "json"});
    // An absent count would also read as 0. The clipping run above shows that the field is there.
    EXPECT_EQ(json(within)["settings"].toObject()["clipped_samples"].toDouble(), 0);
    EXPECT_TRUE(within.err.isEmpty()) << within.err.toStdString();
}

TEST(SourceOptions, ASyntheticSpectrumIsWrittenAsTheChartsData)
{
    const Outcome csv = fftbench({"export", "--tones", "16:1", "--size", "64", "--csv", "-"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QList<QByteArray> lines = csv.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 33);
    EXPECT_EQ(lines[0], "line,frequency_hz,magnitude");
    EXPECT_EQ(lines[16], "16,250,1");
}

TEST(SourceOptions, BadValuesAreUsageErrorsNamingTheirOption)
{
    struct Case
    {
        QStringList args;
        const char* option;
    };
    for (const Case& c : std::vector<Case>{
             {{"measure", "--tones", "5"}, "--tones"},
             {{"measure", "--tones", "600:1", "--size", "1024"}, "--tones"},
             {{"measure", "--tones", "5:1", "--noise-model", "pink"}, "--noise-model"},
             {{"measure", "--tones", "5:1", "--quantize", "25"}, "--quantize"},
             {{"measure", "--tones", "5:1", "--rate", "0"}, "--rate"},
             {{"measure", "--size", "1000"}, "--size"},
             {{"measure", "--quantize", "8"}, "--quantize"},
             {{"measure", "--format", "csv"}, "--format"},
             {{"measure", "--tones", "5:1", "--estimator", "quinn2"}, "--estimator"},
             {{"measure", "--input", "any.wav", "--rate", "48000", "--estimator", "lobe-fit"},
              "--estimator"},
             {{"measure", "--known-tones"}, "--known-tones"},
             {{"measure", "--input", "any.wav", "--rate", "48000", "--known-tones"},
              "--known-tones"},
             {{"measure", "--tones", "5:1", "--known-tones", "--estimator", "nope"}, "--estimator"},
             {{"export", "--tones", "5:1", "--png", "x.png"}, "--png"},
             {{"export", "--size", "100000", "--csv", "-"}, "--size"}}) {
        const Outcome outcome = fftbench(c.args);
        // Exit code 2 means the command line was wrong. A file that can't be read or measured
        // gives 1, as the recording tests check.
        EXPECT_EQ(outcome.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_TRUE(outcome.err.contains(c.option)) << outcome.err.toStdString();
        // One newline means one message of one line, so a bad value doesn't set off further
        // complaints or a page of help.
        EXPECT_EQ(outcome.err.count('\n'), 1) << outcome.err.toStdString();
    }
}

// A recording of frames at 48 kHz: channel 1 a tone of amplitude 0.5 at
// 1000.3 Hz and one of 0.001 at 3000 Hz, channel 2 a full-scale sine at
// 440 Hz; as 16-bit codes, or as floats.
QString soundFile(const QTemporaryDir& dir, const char* name, int format, int frames = 96000)
{
    // The file lies in the caller's temporary directory and is deleted with it, so the directory
    // object must outlive every run that reads the path.
    const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
    std::vector<double> values;
    const double pi = std::numbers::pi;
    for (int k = 0; k < frames; ++k) {
        // Samples are interleaved, one value of each channel per frame, so the order of the two
        // push_back calls decides which channel is which. The default 96000 frames make 192000
        // values and last two seconds.
        values.push_back(0.5 * std::cos(2 * pi * 1000.3 * k / 48000) +
                         0.001 * std::cos(2 * pi * 3000 * k / 48000));
        // The peak is 32767 / 32768 because 32767 is the largest positive 16-bit code; a peak of 1
        // would need 32768.
        values.push_back(32767.0 / 32768 * std::sin(2 * pi * 440 * k / 48000));
    }
    EXPECT_TRUE(testsupport::writeSoundFile(path, values, 2, format));
    return path;
}

// Unlike json, this doesn't check the exit code. The caller asserts it, or relies on its check of
// the row count, since output that can't be parsed gives an empty array.
QJsonArray rowsOf(const Outcome& outcome)
{
    return QJsonDocument::fromJson(outcome.out).object()["rows"].toArray();
}

TEST(RecordingOptions, TonesOfAFileAreFoundAtTheirFrequencyAndLevel)
{
    const QTemporaryDir dir;
    const QString path = soundFile(dir, "tones.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const Outcome outcome = fftbench({"measure", "--input", path, "--size", "16384", "--window",
                                      "hft95", "--average", "--format", "json"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QJsonArray rows = rowsOf(outcome);
    // Two tones mean that channel 1 was measured by default: channel 2 would give the single one
    // at 440 Hz.
    ASSERT_EQ(rows.size(), 2) << outcome.out.toStdString();
    const QJsonObject strong = rows[0].toObject();
    EXPECT_EQ(strong["file"].toString(), path);
    EXPECT_EQ(strong["tone"].toInt(), 1);
    EXPECT_NEAR(strong["frequency_hz"].toDouble(), 1000.3, 1e-3);
    EXPECT_NEAR(strong["line"].toDouble(), 1000.3 * 16384 / 48000, 1e-3);
    EXPECT_NEAR(strong["level_dbfs"].toDouble(), 20 * std::log10(0.5), 0.01);
    // The strong tone's side lobes (-95 dB under a flat top) reach the weak
    // one 35 dB below it: up to 0.15 dB.
    EXPECT_NEAR(rows[1].toObject()["level_dbfs"].toDouble(), -60, 0.2);
    // QJsonObject returns its keys sorted, so the expected names are alphabetical and not in
    // output order. There are no true or error fields, because the true tones of a recording
    // aren't known.
    EXPECT_EQ(QStringList(strong.keys()),
              (QStringList{"amplitude", "file", "frequency_hz", "level_dbfs", "line", "tone"}));
}

// A float32 file rounds each sample within full scale by at most half a
// unit in the last place, 2^-25, and no sinusoid in a sequence exceeds
// twice its largest value: its rounding makes tones of up to 2^-24
// (-144.5 dBFS). A 1 kHz tone at 48 kHz repeats every 48 samples, and so
// does its rounding, which then sits in its harmonics (-166 to -174 dBFS
// under Kaiser 24). Only the tone is listed, and a harmonic set well above
// the format's floor is listed beside it.
TEST(RecordingOptions, AFloatFileListsItsTonesNotItsFormatsRounding)
{
    const QTemporaryDir dir;
    struct Case
    {
        const char* name;
        double harmonicDbc; // of 2 kHz; 0: none
    };
    for (const Case c : {Case{"tone.wav", 0}, Case{"harmonic.wav", -120}}) {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(c.name));
        // The level is relative to the 0.5 of the fundamental, and 0 stands for no harmonic, not
        // for one of equal level. At -120 the amplitude is 0.5 * 10^-6 = 5e-7, or -126 dBFS, which
        // is 18 dB above the -144.5 dBFS that rounding can reach.
        const double harmonic = c.harmonicDbc == 0 ? 0 : 0.5 * std::pow(10, c.harmonicDbc / 20);
        std::vector<double> values;
        for (int k = 0; k < 32768; ++k)
            values.push_back(0.5 * std::sin(2 * std::numbers::pi * 1000 * k / 48000) +
                             harmonic * std::sin(2 * std::numbers::pi * 2000 * k / 48000));
        ASSERT_TRUE(testsupport::writeSoundFile(path, values));
        for (const char* window : {"kaiser:24", "kaiser:38"}) {
            const Outcome outcome = fftbench({"measure", "--input", path, "--size", "16384",
                                              "--window", window, "--format", "json"});
            ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
            const QJsonArray rows = rowsOf(outcome);
            ASSERT_EQ(rows.size(), harmonic == 0 ? 1 : 2) << c.name << " " << window << "\n"
                                                          << outcome.out.toStdString();
            EXPECT_NEAR(rows[0].toObject()["frequency_hz"].toDouble(), 1000, 1e-6);
            EXPECT_NEAR(rows[0].toObject()["level_dbfs"].toDouble(), 20 * std::log10(0.5), 1e-4);
            if (harmonic != 0) {
                EXPECT_NEAR(rows[1].toObject()["frequency_hz"].toDouble(), 2000, 1e-3);
                EXPECT_NEAR(rows[1].toObject()["level_dbfs"].toDouble(), 20 * std::log10(harmonic),
                            0.1);
            }
        }
    }
}

TEST(RecordingOptions, AFullScaleSineReadsZeroDbfsScaledOrAsRawCodes)
{
    const QTemporaryDir dir;
    const QString path = soundFile(dir, "codes.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The same file is read scaled to full scale and as its integer codes. The amplitude changes
    // with the choice and the level must not.
    for (const QStringList& raw : {QStringList{}, QStringList{"--raw-codes"}}) {
        const QJsonArray rows =
            rowsOf(fftbench(QStringList{"measure", "--input", path, "--channel", "2", "--size",
                                        "8192", "--window", "hft95", "--format", "json"} +
                            raw));
        ASSERT_EQ(rows.size(), 1) << raw.join(' ').toStdString();
        // The peak of 32767 / 32768 is only 0.0003 dB below full scale, well within the tolerance.
        EXPECT_NEAR(rows[0].toObject()["level_dbfs"].toDouble(), 0.0, 0.01);
        // The tolerances match in relative terms: 30 codes of 32767 are about 0.09 %, near the 0.1
        // % allowed for the scaled reading.
        EXPECT_NEAR(rows[0].toObject()["amplitude"].toDouble(), raw.isEmpty() ? 1.0 : 32767,
                    raw.isEmpty() ? 1e-3 : 30);
    }
}

TEST(RecordingOptions, ABatchMeasuresEveryGoodFileAndNamesEachBadOne)
{
    const QTemporaryDir dir;
    const QString good = soundFile(dir, "good.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    const QString text = QDir(dir.path()).filePath("text.csv");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program opens the file.
    std::ofstream(text.toStdString()) << "0.5\n0.25\nNaN\n";
    const QString missing = QDir(dir.path()).filePath("missing.wav");
    // Bad and good files alternate, so each failure must leave the files after it to be measured.
    // The rate is there for the text file, which carries none of its own; without it the file
    // would fail for that reason and never show its bad third line.
    const Outcome outcome =
        fftbench({"measure", "--input", text, "--input", good, "--input", missing, "--input", good,
                  "--rate", "1000", "--window", "Blackman-Harris", "--format", "csv"});
    // One failed file is enough for exit code 1, even though the rows of the good ones are
    // written.
    EXPECT_EQ(outcome.exitCode, 1);
    const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
    // One header and two tones for each of the two good inputs: 1 + 2 * 2 = 5.
    ASSERT_EQ(lines.size(), 5) << outcome.out.toStdString();
    EXPECT_EQ(lines[0], "file,tone,frequency_hz,line,amplitude,level_dbfs");
    EXPECT_TRUE(lines[1].startsWith(good.toUtf8() + ",1,"));
    // Index 1 and index 3 are the first tone of the same file given twice. Equal text shows that
    // nothing carries over from the failed file between them.
    EXPECT_EQ(lines[1], lines[3]);
    const QList<QByteArray> messages = outcome.err.trimmed().split('\n');
    ASSERT_EQ(messages.size(), 2) << outcome.err.toStdString();
    EXPECT_TRUE(messages[0].contains(text.toUtf8()) && messages[0].contains("line 3"));
    EXPECT_TRUE(messages[1].contains(missing.toUtf8()));
}

TEST(RecordingOptions, TheAveragedSpectrumIsExportedLineByLine)
{
    const QTemporaryDir dir;
    const QString path = soundFile(dir, "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const Outcome outcome = fftbench({"export", "--input", path, "--size", "4096", "--average",
                                      "--overlap", "75", "--window", "Cos2", "--csv", "-"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2 + 2048);
    EXPECT_EQ(lines[0], "line,frequency_hz,amplitude,level_dbfs");
    EXPECT_TRUE(lines[1].startsWith("0,0,"));
    // The last row is half the sampling rate: 2048 * 48000 / 4096 = 24000 Hz.
    EXPECT_TRUE(lines[2049].startsWith("2048,24000,"));
}

TEST(RecordingOptions, BadFilesAndChoicesFailWithOneMessage)
{
    const QTemporaryDir dir;
    const QString path = soundFile(dir, "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000);
    const QString csv = QDir(dir.path()).filePath("a.csv");
    std::ofstream(csv.toStdString()) << "1,2\n3\n";
    struct Case
    {
        QStringList args;
        int exitCode;
        QString says;
    };
    for (const Case& c : std::vector<Case>{{{"--input", path, "--channel", "3"}, 1, path},
                                           {{"--input", path, "--size", "8192"}, 1, path},
                                           {{"--input", path, "--start", "3000"}, 1, path},
                                           {{"--input", csv}, 1, csv},
                                           {{"--input", csv, "--rate", "100"}, 1, "line 2"},
                                           {{"--input", path, "--rate", "0"}, 2, "--rate"},
                                           {{"--input", path, "--channel", "0"}, 2, "--channel"},
                                           {{"--input", path, "--overlap", "100"}, 2, "--overlap"},
                                           {{"--input", path, "--tones", "5:1"}, 2, "--tones"},
                                           {{"--average"}, 2, "--average"}}) {
        const Outcome outcome = fftbench(QStringList{"measure"} + c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(c.says.toUtf8())) << outcome.err.toStdString();
        EXPECT_EQ(outcome.err.count('\n'), 1) << outcome.err.toStdString();
    }
    // Export takes a single recording, while measure accepts several, so a second --input is a
    // usage error here.
    const Outcome two = fftbench({"export", "--input", path, "--input", path, "--csv", "-"});
    EXPECT_EQ(two.exitCode, 2);
}

} // namespace
