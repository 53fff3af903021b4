// Each command's own options: every option a command's --help lists either
// changes what the command prints (or how it exits), or is refused with a
// message naming it; a default the help states is the one used. One row per
// option (or per use of it), and a check that the rows cover exactly the
// options each --help lists.
#include "tests/app/clirun.h"
#include "tests/support/soundfilewriter.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <vector>

namespace {

using clirun::Outcome;

// Each row carries one of these, and the switch in ChangesTheOutputOrIsRefusedWithAReason turns it
// into expectations. Under changes the base run itself may fail, so a row can start from an
// incomplete command line. Under refused the base run must succeed, otherwise the failure could
// not be put down to the option.
enum class Effect {
    // Exit status or standard output differs from the base run's, and the
    // run with the option succeeds.
    changes,
    // Exit status 2, nothing printed, and the message names the option.
    refused,
    // Same exit status and output: an option that changes how the run
    // goes (its threads), never what it prints.
    sameResult,
};

// One row of the table. The test runs the command with base alone and then with base followed by
// given, so given should hold the option under test and nothing else that could explain a
// difference.
struct OptionCase
{
    // Has to be one of kOptionCommands for the row to count in the coverage test, which walks that
    // list and compares names by content.
    const char* command;
    // As the command's --help lists it.
    const char* option;
    // The command's arguments without the option, and with it; @WAV@,
    // @DIR@, @SHARD1@ and @SHARD2@ stand for files the suite makes.
    QStringList base;
    // Appended after base, so it may repeat an option base already sets: kToneBase holds --size
    // 4096 and one dynamic row adds --size 8192, which shows a change only if the later value
    // takes effect.
    QStringList given;
    Effect effect;
    // The value the help states as the default: giving it changes nothing.
    const char* byDefault = nullptr;
};

// Two tones between spectral lines, with the size fixed at 4096. Because the size is already given
// here, the row that checks dynamic's default of 2048 starts from a bare tone list instead: adding
// --size 2048 to this base would be a change, not the default.
const QStringList kToneBase{"--tones", "100.3:0.5,300.7:0.1", "--size", "4096"};

// The option with its value, and the base runs each row starts from.
std::vector<OptionCase> optionCases()
{
    // The dash sends the export to standard output, which is what the test captures and compares.
    // Written to a named file, two different exports would look the same to it.
    const QStringList exportCsv{"--csv", "-"};
    const QStringList exportSvg{"--svg", "-"};
    // The base for options that go with a tone list, such as --quantize, and for the row where
    // --noise has to be refused because a tone list is present.
    const QStringList exportTones = exportCsv + QStringList{"--tones", "100.3:0.5"};
    const QStringList exportWav = exportCsv + QStringList{"--input", "@WAV@"};
    const QStringList measureTones{"--tones", "100.3:0.5,130.7:0.01", "--format", "json"};
    const QStringList measureWav{"--input", "@WAV@"};
    // Twenty draws keep each study short. The --draws row cannot use this base, since its default
    // check adds --draws 1000 and expects the output of a run that names no count.
    const QStringList study{"--windows", "Hamming", "--draws", "20"};
    const QStringList studyTones = study + QStringList{"--tones", "100.3:0.5"};
    const QStringList dynamicWav{"--input", "@WAV@"};
    // Both halves of the study, so the merge is complete. The --partial row passes only @SHARD1@
    // and adds the option to that.
    const QStringList merge{"@SHARD1@", "@SHARD2@"};
    const Effect changes = Effect::changes;
    const Effect refused = Effect::refused;
    // An option gets several rows when its result depends on the signal source: --noise changes a
    // bench signal but is refused beside --tones, and dynamic's --size defaults to 2048 for tones
    // and 16384 for a recording. The row's position becomes part of its test name, so inserting a
    // row renames the tests after it.
    return {
        {"export", "--help", exportCsv, {"--help"}, changes},
        {"export", "--window", exportCsv, {"--window", "Hamming"}, changes, "None"},
        {"export", "--noise", exportCsv, {"--noise", "30"}, changes, "0"},
        {"export", "--noise", exportTones, {"--noise", "30"}, refused},
        {"export", "--freq", exportCsv, {"--freq", "37"}, changes, "0"},
        {"export", "--freq", exportWav, {"--freq", "37"}, refused},
        {"export", "--type", exportCsv, {"--type", "power"}, changes, "magnitude"},
        {"export", "--type", exportWav, {"--type", "power"}, refused},
        {"export", "--log-y", exportSvg, {"--log-y"}, changes},
        {"export", "--chart", exportCsv, {"--chart", "input"}, changes, "spectrum"},
        {"export", "--csv", exportSvg, {"--csv", "-"}, changes},
        {"export", "--png", exportCsv, {"--png", "-"}, changes},
        {"export", "--svg", exportCsv, {"--svg", "-"}, changes},
        {"export", "--size", exportSvg, {"--size", "400x300"}, changes},
        {"export", "--size", exportCsv, {"--size", "1024"}, changes, "2048"},
        {"export", "--scale", {"--png", "-"}, {"--scale", "2"}, changes, "1"},
        {"export", "--tones", exportCsv, {"--tones", "100.3:0.5"}, changes},
        {"export",
         "--noise-model",
         exportTones,
         {"--noise-model", "gaussian:0.01"},
         changes,
         "none"},
        {"export", "--quantize", exportTones, {"--quantize", "8"}, changes},
        {"export", "--rate", exportTones, {"--rate", "48000"}, changes, "1000"},
        {"export", "--input", exportCsv, {"--input", "@WAV@"}, changes},
        {"export", "--channel", exportWav, {"--channel", "2"}, changes, "1"},
        {"export", "--start", exportWav, {"--start", "100"}, changes, "0"},
        {"export", "--average", exportWav, {"--average"}, changes},
        {"export",
         "--overlap",
         exportWav + QStringList{"--average"},
         {"--overlap", "75"},
         changes,
         "50"},
        {"export", "--raw-codes", exportWav, {"--raw-codes"}, changes},

        {"measure", "--help", {}, {"--help"}, changes},
        {"measure", "--window", {}, {"--window", "Hamming"}, changes, "None"},
        {"measure", "--noise", {}, {"--noise", "30"}, changes, "0"},
        {"measure", "--noise", measureTones, {"--noise", "30"}, refused},
        {"measure", "--freq", {}, {"--freq", "37"}, changes, "0"},
        {"measure", "--freq", measureWav, {"--freq", "37"}, refused},
        {"measure", "--estimator", {}, {"--estimator", "candan"}, changes, "ratio"},
        {"measure", "--known-tones", measureTones, {"--known-tones"}, changes},
        {"measure", "--size", {}, {"--size", "4096"}, changes, "2048"},
        {"measure", "--size", measureWav, {"--size", "4096"}, changes, "2048"},
        {"measure", "--format", {}, {"--format", "json"}, changes, "table"},
        {"measure", "--tones", {}, {"--tones", "100.3:0.5"}, changes},
        {"measure",
         "--noise-model",
         measureTones,
         {"--noise-model", "gaussian:0.01"},
         changes,
         "none"},
        {"measure", "--quantize", measureTones, {"--quantize", "8"}, changes},
        {"measure", "--rate", measureTones, {"--rate", "48000"}, changes, "1000"},
        {"measure", "--input", {}, {"--input", "@WAV@"}, changes},
        {"measure", "--channel", measureWav, {"--channel", "2"}, changes, "1"},
        {"measure", "--start", measureWav, {"--start", "100"}, changes, "0"},
        {"measure", "--average", measureWav, {"--average"}, changes},
        {"measure",
         "--overlap",
         measureWav + QStringList{"--average"},
         {"--overlap", "75"},
         changes,
         "50"},
        {"measure", "--raw-codes", measureWav, {"--raw-codes"}, changes},

        {"figures", "--help", {}, {"--help"}, changes},
        {"figures", "--windows", {}, {"--windows", "Hamming,hft95"}, changes},
        {"figures", "--size", {}, {"--size", "1024"}, changes, "2048"},
        {"figures", "--format", {}, {"--format", "json"}, changes, "table"},

        {"accuracy", "--help", study, {"--help"}, changes},
        {"accuracy", "--noise", study, {"--noise", "30"}, changes, "0"},
        {"accuracy", "--noise", studyTones, {"--noise", "30"}, refused},
        {"accuracy", "--freq", study, {"--freq", "37"}, changes, "0"},
        {"accuracy", "--windows", study, {"--windows", "Blackman"}, changes},
        {"accuracy", "--estimators", study, {"--estimators", "candan"}, changes, "ratio"},
        {"accuracy", "--draws", {"--windows", "Hamming"}, {"--draws", "20"}, changes, "1000"},
        {"accuracy", "--seed", study + QStringList{"--noise", "30"}, {"--seed", "3"}, changes, "0"},
        {"accuracy", "--noise-levels", study, {"--noise-levels", "0:10:10"}, changes},
        {"accuracy", "--format", study, {"--format", "json"}, changes, "csv"},
        {"accuracy", "--shard", study, {"--shard", "1/2"}, changes},
        {"accuracy", "--shards", study, {"--shards", "2"}, refused},
        {"accuracy", "--output", study, {"--output", "@DIR@/study.csv"}, changes},
        {"accuracy",
         "--threads",
         study + QStringList{"--noise", "30"},
         {"--threads", "1"},
         Effect::sameResult,
         "0"},
        {"accuracy", "--size", studyTones, {"--size", "4096"}, changes, "2048"},
        {"accuracy", "--size", study, {"--size", "4096"}, refused},
        {"accuracy", "--tones", study, {"--tones", "100.3:0.5"}, changes},
        {"accuracy",
         "--noise-model",
         studyTones,
         {"--noise-model", "gaussian:0.01"},
         changes,
         "none"},
        {"accuracy", "--quantize", studyTones, {"--quantize", "8"}, changes},
        {"accuracy",
         "--rate",
         study + QStringList{"--tones", "100hz:0.5"},
         {"--rate", "4000"},
         changes,
         "1000"},

        {"merge", "--help", merge, {"--help"}, changes},
        {"merge", "--format", merge, {"--format", "json"}, changes, "csv"},
        {"merge", "--partial", {"@SHARD1@"}, {"--partial"}, changes},
        {"merge", "--output", merge, {"--output", "@DIR@/merged.csv"}, changes},

        {"dynamic", "--help", kToneBase, {"--help"}, changes},
        {"dynamic", "--window", kToneBase, {"--window", "Hamming"}, changes, "kaiser:24"},
        {"dynamic", "--size", kToneBase, {"--size", "8192"}, changes},
        {"dynamic", "--size", {"--tones", "100.3:0.5"}, {"--size", "4096"}, changes, "2048"},
        {"dynamic", "--size", dynamicWav, {"--size", "8192"}, changes, "16384"},
        {"dynamic", "--format", kToneBase, {"--format", "json"}, changes, "table"},
        {"dynamic", "--harmonics", kToneBase, {"--harmonics", "3"}, changes, "6"},
        {"dynamic", "--fundamental", kToneBase, {"--fundamental", "73.413"}, changes},
        {"dynamic", "--method", kToneBase, {"--method", "sinefit"}, changes, "fft"},
        {"dynamic", "--full-scale", kToneBase, {"--full-scale", "2"}, changes},
        {"dynamic", "--tones", {}, {"--tones", "100.3:0.5"}, changes},
        {"dynamic",
         "--noise-model",
         kToneBase,
         {"--noise-model", "gaussian:0.001"},
         changes,
         "none"},
        {"dynamic", "--quantize", kToneBase, {"--quantize", "8"}, changes},
        {"dynamic", "--rate", kToneBase, {"--rate", "48000"}, changes, "1000"},
        {"dynamic", "--input", {}, {"--input", "@WAV@"}, changes},
        {"dynamic", "--channel", dynamicWav, {"--channel", "2"}, changes, "1"},
        {"dynamic", "--start", dynamicWav, {"--start", "100"}, changes, "0"},
        {"dynamic", "--average", dynamicWav, {"--average"}, changes},
        {"dynamic",
         "--overlap",
         dynamicWav + QStringList{"--average"},
         {"--overlap", "75"},
         changes,
         "50"},
        {"dynamic", "--raw-codes", dynamicWav, {"--raw-codes"}, changes},
    };
}

// The coverage test loops over this list, not over the table. A command left out here still has
// its rows run, but nothing compares them with its --help.
const char* const kOptionCommands[] = {"export",   "measure", "figures",
                                       "accuracy", "merge",   "dynamic"};

// Files the rows read, made on first use: a stereo 16-bit recording of a
// tone off the line grid on each channel (64k frames at 48 kHz), and two
// shards of one study.
class OptionFiles
{
public:
    // The static is built once, on the first call, and lives until the program ends, so all rows
    // share the same files. runCommand comes here for every argument, placeholder or not, so the
    // first command run pays for creating the recording and both shards.
    static const OptionFiles& get()
    {
        static const OptionFiles files;
        return files;
    }

    // Replaces placeholders anywhere inside the argument, so @DIR@/study.csv becomes a path in the
    // temporary directory. An argument without a placeholder comes back unchanged.
    QString replaced(const QString& arg) const
    {
        QString text = arg;
        text.replace("@WAV@", m_dir.filePath("tones.wav"));
        text.replace("@SHARD1@", m_dir.filePath("shard1.txt"));
        text.replace("@SHARD2@", m_dir.filePath("shard2.txt"));
        text.replace("@DIR@", m_dir.path());
        return text;
    }

private:
    // Uses EXPECT macros because the ASSERT ones return from the enclosing function, which a
    // constructor does not allow. A failure here is therefore reported against whichever test
    // first needed the files, and construction goes on.
    OptionFiles()
    {
        EXPECT_TRUE(m_dir.isValid());
        // About 1.37 s at 48 kHz. It holds four blocks of 16384, dynamic's default size for a
        // recording, so --average and --overlap have more than one block to work on.
        constexpr int frames = 65536;
        std::vector<double> samples;
        // Samples are interleaved, first channel then second: frame 0 contributes 0.5 and 0.25,
        // and the vector ends with 131072 values.
        for (int k = 0; k < frames; ++k) {
            const double t = k / 48000.0;
            samples.push_back(0.5 * std::cos(2 * std::numbers::pi * 1000.3 * t));
            // Differs from the first channel in both amplitude and frequency, so that --channel 2
            // cannot print the same result as channel 1.
            samples.push_back(0.25 * std::cos(2 * std::numbers::pi * 3000.7 * t));
        }
        // The 2 is the channel count and must match the interleaving above. The format joins a
        // container and a sample encoding, as libsndfile expects. No rate is passed, so the 48000
        // used for t has to agree with the rate the writer stores.
        EXPECT_TRUE(testsupport::writeSoundFile(m_dir.filePath("tones.wav"), samples, 2,
                                                SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        // Both passes use the same windows and draws and differ only in the shard number, so the
        // results belong to one study: i = 1 runs --shard 1/2 and writes shard1.txt.
        for (int i = 1; i <= 2; ++i) {
            const Outcome shard =
                clirun::fftbench({"accuracy", "--windows", "Hamming", "--draws", "32", "--shard",
                                  QStringLiteral("%1/2").arg(i), "--output",
                                  m_dir.filePath(QStringLiteral("shard%1.txt").arg(i))});
            EXPECT_EQ(shard.exitCode, 0) << shard.err.toStdString();
        }
    }

    // Removes the directory and everything in it when destroyed, so the paths handed out by
    // replaced() hold as long as the shared instance does.
    QTemporaryDir m_dir;
};

Outcome runCommand(const QStringList& args)
{
    // Placeholders are resolved only here, just before the run, which keeps the table free of
    // paths and lets it be built before any file exists.
    QStringList resolved;
    for (const QString& arg : args)
        resolved << OptionFiles::get().replaced(arg);
    return clirun::fftbench(resolved);
}

// The command's --help: each option's names and its description, by its
// long name.
std::map<QString, QString> helpEntries(const QString& command)
{
    const Outcome help = clirun::fftbench({command, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    std::map<QString, QString> entries;
    QString current;
    // Matches the first line of an option: exactly two spaces, at most one short name, then the
    // long name in capture 2. For "  -w, --window <name>" that is --window. Long names are taken
    // as lowercase letters and hyphens only, so one with a digit would be cut short.
    const QRegularExpression start(QStringLiteral("^  (-[a-z], )?(--[a-z-]+)"));
    for (const QString& line : QString::fromUtf8(help.out).split('\n')) {
        const QRegularExpressionMatch match = start.match(line);
        if (match.hasMatch()) {
            current = match.captured(2);
            // Keeps the whole first line, because a short description, its default included, may
            // stand on the same line as the name.
            entries[current] = line;
        } else if (!current.isEmpty() && line.startsWith(QStringLiteral("      "))) {
            // Wrapped description lines are joined with one space, so "(default" at the end of one
            // line and "50)" on the next become "(default 50)", which statesDefault can find.
            entries[current] += QLatin1Char(' ') + line.trimmed();
        } else {
            // A blank line or heading ends the entry. Without this, indented text further down
            // would be added to the last option.
            current.clear();
        }
    }
    return entries;
}

// Whether an option's help says value is its default: "VALUE (default" or
// parentheses that name it after "default".
bool statesDefault(const QString& entry, const QString& value)
{
    // The first accepted wording has the value ahead of the parenthesis, as in "2048 (default".
    if (entry.contains(value + QStringLiteral(" (default")))
        return true;
    // Excluding the closing parenthesis on both sides of "default" keeps a match inside one pair
    // of parentheses.
    const QRegularExpression stated(QStringLiteral("\\([^)]*default[^)]*\\)"));
    // The value must stand as a word: 0 is not found in "(default 1000)", while kaiser:24 is found
    // in "(default kaiser:24)". A colon may follow the value but not precede it, so 24 alone does
    // not match there. The value is escaped so that its characters are taken literally.
    const QRegularExpression word(
        QStringLiteral("(^|[ (,])%1([ ),:]|$)").arg(QRegularExpression::escape(value)));
    for (const QRegularExpressionMatch& m : stated.globalMatch(entry))
        if (word.match(m.captured()).hasMatch())
            return true;
    return false;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionCase. A failing row then reads like "export --csv - + --window Hamming", with placeholders
// unresolved.
void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << c.command << ' ' << c.base.join(' ').toStdString() << " + "
        << c.given.join(' ').toStdString();
}

// Rows run in the suite Table/EveryOption, named after the instantiation, so the plain TESTs below
// that also say EveryOption form a separate suite and do not clash with this fixture.
class EveryOption : public testing::TestWithParam<OptionCase>
{
};

TEST_P(EveryOption, ChangesTheOutputOrIsRefusedWithAReason)
{
    // A row costs two runs, and two more when it names a default: one with the default spelled out
    // and one for --help.
    const OptionCase& c = GetParam();
    const Outcome base = runCommand(QStringList{c.command} + c.base);
    const Outcome with = runCommand(QStringList{c.command} + c.base + c.given);
    switch (c.effect) {
    case Effect::changes:
        EXPECT_EQ(with.exitCode, 0) << with.err.toStdString();
        // A base run that fails is enough of a difference, provided the run with the option
        // succeeds.
        EXPECT_TRUE(with.exitCode != base.exitCode || with.out != base.out)
            << c.given.join(' ').toStdString() << " changed nothing";
        break;
    case Effect::refused:
        // Ends the test if the base is already rejected, since exit status 2 below would then say
        // nothing about the option.
        ASSERT_EQ(base.exitCode, 0) << base.err.toStdString();
        EXPECT_EQ(with.exitCode, 2);
        EXPECT_TRUE(with.out.isEmpty());
        EXPECT_TRUE(with.err.contains(c.option)) << with.err.toStdString();
        break;
    case Effect::sameResult:
        EXPECT_EQ(with.exitCode, 0) << with.err.toStdString();
        EXPECT_EQ(with.out, base.out);
        // Two runs that both print nothing would be equal too, so the output must also not be
        // empty.
        EXPECT_FALSE(base.out.isEmpty());
        break;
    }
    // Reached after any of the three effects, so --threads, which expects the same result, also
    // has its default checked.
    if (c.byDefault == nullptr)
        return;
    const QString value = QString::fromUtf8(c.byDefault);
    // For the export --window row this runs export --csv - --window None, which must match plain
    // export --csv - exactly.
    const Outcome stated =
        runCommand(QStringList{c.command} + c.base + QStringList{c.option, value});
    EXPECT_EQ(stated.exitCode, base.exitCode) << stated.err.toStdString();
    EXPECT_EQ(stated.out, base.out) << "the default " << c.byDefault << " is not what " << c.command
                                    << " uses without " << c.option;
    // The index operator gives an empty entry for an option the help lacks, so the check fails
    // with its message rather than throwing.
    EXPECT_TRUE(statesDefault(helpEntries(c.command)[c.option], value))
        << "the help of " << c.option << " does not state the default " << c.byDefault;
}

INSTANTIATE_TEST_SUITE_P(Table, EveryOption, testing::ValuesIn(optionCases()),
                         [](const testing::TestParamInfo<OptionCase>& row) {
                             // mid(2) drops the leading dashes, so row 1 becomes export_window_1.
                             // The index keeps names unique where a command and option have
                             // several rows.
                             QString name = QString::fromUtf8(row.param.command) + '_' +
                                            QString::fromUtf8(row.param.option).mid(2) + '_' +
                                            QString::number(row.index);
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so noise-model becomes noisemodel.
                             return name.remove('-').toStdString();
                         });

// The rows cover exactly the options each command's --help lists: a new
// option needs a row, and a row of an option the help no longer lists fails.
TEST(EveryOption, TheTableCoversExactlyTheOptionsEachHelpLists)
{
    const std::vector<OptionCase> cases = optionCases();
    for (const char* command : kOptionCommands) {
        std::set<QString> listed;
        for (const auto& [option, entry] : helpEntries(command))
            listed.insert(option);
        std::set<QString> covered;
        // Several rows for one option collapse into a single entry of the set.
        for (const OptionCase& c : cases)
            if (QLatin1String(c.command) == QLatin1String(command))
                covered.insert(c.option);
        // Set equality fails in both directions: a listed option without a row, and a row whose
        // option is no longer listed.
        EXPECT_EQ(covered, listed) << command;
        // Keeps a command with no rows and no parsed options from passing as two equal empty sets.
        EXPECT_GE(listed.size(), 3u) << command;
    }
}

// What the issue named: dynamic and accuracy offer none of the bench
// signal's or the chart's options they do not read, and dynamic states the
// window it uses.
TEST(EveryOption, CommandsOfferNoOptionTheyIgnore)
{
    const std::map<QString, QString> dynamicHelp = helpEntries("dynamic");
    for (const char* option : {"--noise", "--freq", "--type", "--log-y"})
        EXPECT_EQ(dynamicHelp.count(option), 0u) << option;
    // at() throws if --window is not listed, which GoogleTest reports as a failure of this test.
    EXPECT_TRUE(dynamicHelp.at("--window").contains("default kaiser:24"));
    const std::map<QString, QString> accuracyHelp = helpEntries("accuracy");
    for (const char* option : {"--type", "--log-y", "--window"})
        EXPECT_EQ(accuracyHelp.count(option), 0u) << option;
    for (const char* command : kOptionCommands)
        EXPECT_EQ(helpEntries(command).count("--help-all"), 0u) << command;
}

} // namespace
