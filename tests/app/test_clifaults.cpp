// Messages and files as a user meets them: a refusal names what is wrong and
// where (the option, the file), an empty value is a bad value, a path that is
// no regular file is written as what it is, and a window named twice in a
// list reads as once.
#include "tests/app/clirun.h"
#include "tests/support/soundfilewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using clirun::Outcome;

struct RefusalCase
{
    const char* name;
    QStringList args;
    int exitCode;
    // Each must be in the message; none of the unwanted.
    QStringList wanted;
    QStringList unwanted = {};
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaysWhatAndWhere : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(SaysWhatAndWhere, TheMessageNamesTheValueAndItsPlace)
{
    const RefusalCase& c = GetParam();
    const Outcome run = clirun::fftbench(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.left(200).toStdString();
    const QString message = QString::fromUtf8(run.err);
    for (const QString& part : c.wanted)
        EXPECT_TRUE(message.contains(part))
            << "no \"" << part.toStdString() << "\" in " << message.toStdString();
    for (const QString& part : c.unwanted)
        EXPECT_FALSE(message.contains(part))
            << "\"" << part.toStdString() << "\" in " << message.toStdString();
}

const RefusalCase kRefusalCases[] = {
    {"ToneAboveNyquistInHertz",
     {"export", "--tones", "5000hz:0.5", "--csv", "-"},
     2,
     {"--tones", "5000 Hz", "Nyquist", "500 Hz"},
     {".000000"}},
    {"ToneAboveNyquistByLine",
     {"measure", "--tones", "100.3:1,1500:0.5", "--rate", "48000"},
     2,
     {"--tones", "tone 2", "35156.25 Hz", "Nyquist, 24000 Hz"},
     {".000000"}},
    {"NegativeAmplitude",
     {"dynamic", "--tones", "100.3:-0.5"},
     2,
     {"--tones", "amplitude -0.5", "is not 0 or more"},
     {"LINE:AMPLITUDE"}},
    {"ToneAtNoLine", {"measure", "--tones", "0hz:1"}, 2, {"--tones", "0 Hz", "not above 0"}},
    {"EmptyShard", {"accuracy", "--draws", "10", "--shard", ""}, 2, {"--shard", "\u201c\u201d"}},
    {"EmptyShards",
     {"accuracy", "--draws", "10", "--shard", "auto", "--shards", ""},
     2,
     {"--shards", "\u201c\u201d"}},
    {"EmptyShardsAlone", {"accuracy", "--draws", "10", "--shards", ""}, 2, {"--shards"}},
    {"QuantiserFullScaleOverflows",
     {"accuracy", "--tones", "100.3:0.5", "--quantize", "16:1e308", "--draws", "10", "--windows",
      "Hamming"},
     2,
     {"--quantize \u201c16:1e308\u201d", "overflow"}},
    {"ToneAmplitudeOverflows",
     {"measure", "--tones", "100.3:1e308,200:1e308"},
     2,
     {"--tones \u201c100.3:1e308,200:1e308\u201d", "overflow"},
     {"Component"}},
    {"FundamentalAtDc", {"dynamic", "--tones", "0.5:1", "--size", "4096"}, 1, {"--tones", "DC"}},
};

INSTANTIATE_TEST_SUITE_P(Table, SaysWhatAndWhere, testing::ValuesIn(kRefusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& row) {
                             return std::string(row.param.name);
                         });

// A recording whose samples reach 1.7e308: every command that transforms it
// names the file and what is wrong with it, never a nameless component.
TEST(SignalContent, HugeSamplesNameTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("huge.csv");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int k = 0; k < 16384; ++k)
            file.write(QByteArray::number(1.7e308 * std::cos(0.3 * k), 'g', 17) + '\n');
    }
    for (const QStringList& command :
         {QStringList{"measure"}, QStringList{"export", "--csv", "-"}, QStringList{"dynamic"}}) {
        const Outcome run =
            clirun::fftbench(command + QStringList{"--input", path, "--rate", "1000"});
        const QString message = QString::fromUtf8(run.err);
        EXPECT_EQ(run.exitCode, 1)
            << command.join(' ').toStdString() << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains("overflow")) << message.toStdString();
        EXPECT_FALSE(message.contains("Component \"\"")) << message.toStdString();
    }
}

// A clipped recording and a quantiser that clips say where they clip.
TEST(SignalContent, ClippingNamesTheFileOrTheOption)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("clipped.wav");
    std::vector<double> samples;
    for (int k = 0; k < 16384; ++k)
        samples.push_back(
            std::clamp(1.5 * std::cos(2 * std::numbers::pi * 1000.3 * k / 48000.0), -1.0, 1.0));
    ASSERT_TRUE(testsupport::writeSoundFile(path, samples));
    const Outcome recording = clirun::fftbench({"dynamic", "--input", path});
    EXPECT_EQ(recording.exitCode, 0) << recording.err.toStdString();
    EXPECT_TRUE(recording.err.contains("clipped")) << recording.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(recording.err).contains(path)) << recording.err.toStdString();

    const Outcome quantiser =
        clirun::fftbench({"dynamic", "--tones", "100.3:1.5", "--quantize", "8"});
    EXPECT_EQ(quantiser.exitCode, 0) << quantiser.err.toStdString();
    EXPECT_TRUE(quantiser.err.contains("--quantize")) << quantiser.err.toStdString();
    EXPECT_TRUE(quantiser.err.contains("clipped")) << quantiser.err.toStdString();
}

// The sine fit gives SINAD and ENOB only, and says so once.
TEST(DynamicTable, ASharedReasonIsSaidOnce)
{
    const Outcome run = clirun::fftbench(
        {"dynamic", "--tones", "100.3:0.5", "--quantize", "12", "--method", "sinefit"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString table = QString::fromUtf8(run.out);
    EXPECT_EQ(table.count("the sine fit gives SINAD and ENOB only"), 1) << table.toStdString();
    for (const char* figure : {"snr_db", "thd_db", "sfdr_db", "noise_floor_dbfs_per_hz"})
        EXPECT_TRUE(table.contains(figure)) << figure;
    EXPECT_TRUE(table.contains(QRegularExpression("sinad_db +[0-9]"))) << table.toStdString();
}

// Shards of studies that differ in one setting: the merge names it and both
// values, not the whole settings of each.
TEST(MergeRefusal, NamesTheSettingThatDiffers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    for (int i = 1; i <= 2; ++i) {
        files << dir.filePath(QStringLiteral("shard%1.txt").arg(i));
        const Outcome shard =
            clirun::fftbench({"accuracy", "--windows", "Hamming", "--draws", "32", "--noise",
                              QString::number(29 + i), "--shard", QStringLiteral("%1/2").arg(i),
                              "--output", files.back()});
        ASSERT_EQ(shard.exitCode, 0) << shard.err.toStdString();
    }
    const Outcome merged = clirun::fftbench({"merge", files[0], files[1]});
    EXPECT_EQ(merged.exitCode, 1);
    EXPECT_TRUE(merged.out.isEmpty());
    const QString message = QString::fromUtf8(merged.err);
    EXPECT_TRUE(message.contains("noise is \u201c30\u201d in \u201c" + files[0] +
                                 "\u201d, \u201c31\u201d in \u201c" + files[1] + "\u201d"))
        << message.toStdString();
    EXPECT_FALSE(message.contains("{")) << message.toStdString();
}

// The ways a command writes to a path it is given.
QStringList writingCommands(const QString& shard)
{
    return {"export --csv", "export --png", "export --svg", "accuracy --output",
            "merge " + shard + " --output"};
}

QStringList commandWriting(const QString& command, const QString& path)
{
    QStringList args = command.split(' ');
    if (args.first() == "accuracy")
        args << path << "--windows"
             << "Hamming"
             << "--draws"
             << "10";
    else
        args << path;
    return args;
}

// What the command writes to standard output instead.
QByteArray writtenToStandardOutput(const QString& command)
{
    const Outcome run = clirun::fftbench(commandWriting(command, "-"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return run.out;
}

class WrittenPaths : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_shard = m_dir.filePath("shard.txt");
        const Outcome shard = clirun::fftbench({"accuracy", "--windows", "Hamming", "--draws", "10",
                                                "--shard", "1/1", "--output", m_shard});
        ASSERT_EQ(shard.exitCode, 0) << shard.err.toStdString();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString shard() const { return m_shard; }

private:
    QTemporaryDir m_dir;
    QString m_shard;
};

// Runs args while reading the named pipe at fifo; answers the run and what
// came through the pipe. The pipe is opened without waiting for a writer, so
// a run that never opens it ends the reading too.
std::pair<Outcome, QByteArray> runReadingPipe(const QStringList& args, const QString& fifo)
{
    const int in = open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(in, 0);
    auto run = std::async(std::launch::async, [&args] { return clirun::fftbench(args); });
    QByteArray read;
    char buffer[4096];
    for (bool finished = false;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n > 0) {
            read.append(buffer, n);
            continue;
        }
        // No writer (0) once the run has ended: all it wrote has been read.
        if (n == 0 && finished)
            break;
        finished = run.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready;
    }
    close(in);
    return {run.get(), read};
}

// A named pipe is written into, and stays a pipe.
TEST_F(WrittenPaths, ANamedPipeGetsTheBytesAndStaysAPipe)
{
    for (const QString& command : writingCommands(shard())) {
        const QString fifo = path("pipe");
        QFile::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        const auto [run, read] = runReadingPipe(commandWriting(command, fifo), fifo);
        EXPECT_EQ(run.exitCode, 0) << command.toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(read, writtenToStandardOutput(command)) << command.toStdString();
        struct stat status
        {
        };
        ASSERT_EQ(lstat(fifo.toLocal8Bit().constData(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode)) << command.toStdString() << " replaced the pipe";
    }
}

// A device that refuses the bytes (a node of /dev/full's device of the
// test's own, so that a command that replaced it would replace only that):
// the write says so and fails, and the device is still a device.
TEST_F(WrittenPaths, AFullDeviceFailsTheRunAndStaysADevice)
{
    const QString full = path("full");
    if (mknod(full.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "no device node can be made here";
    {
        QFile probe(full);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || probe.write("x", 1) != -1)
            GTEST_SKIP() << "the node does not act as /dev/full here";
    }
    for (const QString& command : writingCommands(shard())) {
        const Outcome run = clirun::fftbench(commandWriting(command, full));
        EXPECT_EQ(run.exitCode, 1) << command.toStdString();
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(full)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("space")) << run.err.toStdString();
        struct stat status
        {
        };
        ASSERT_EQ(lstat(full.toLocal8Bit().constData(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << command.toStdString() << " replaced the device";
    }
}

// A symbolic link is followed: the file it names gets the bytes, and the link
// stays a link.
TEST_F(WrittenPaths, ASymbolicLinkIsFollowedToItsFile)
{
    for (const QString& command : writingCommands(shard())) {
        const QString target = path("target");
        const QString link = path("link");
        QFile::remove(target);
        QFile::remove(link);
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        ASSERT_TRUE(QFile::link(target, link));
        const Outcome run = clirun::fftbench(commandWriting(command, link));
        EXPECT_EQ(run.exitCode, 0) << command.toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << command.toStdString() << " replaced the link";
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), writtenToStandardOutput(command)) << command.toStdString();
    }
}

// A window named again, in any spelling, reads as where it was first named.
TEST(FiguresList, ARepeatedWindowReadsAsItsFirstRow)
{
    const Outcome once =
        clirun::fftbench({"figures", "--windows", "Hamming,kaiser:8.6,hft95", "--format", "csv"});
    const Outcome repeated = clirun::fftbench(
        {"figures", "--windows", "Hamming,kaiser:8.6,hamming,hft95,kaiser:8.60,Hamming", "--format",
         "csv"});
    ASSERT_EQ(once.exitCode, 0) << once.err.toStdString();
    ASSERT_EQ(repeated.exitCode, 0) << repeated.err.toStdString();
    const QList<QByteArray> rows = once.out.split('\n');
    const QList<QByteArray> again = repeated.out.split('\n');
    ASSERT_EQ(again.size(), rows.size() + 3);
    const auto figuresOf = [](const QByteArray& row) { return row.mid(row.indexOf(',')); };
    EXPECT_EQ(again[0], rows[0]);
    EXPECT_EQ(again[1], rows[1]);
    EXPECT_EQ(again[2], rows[2]);
    EXPECT_EQ(again[3], "hamming" + figuresOf(rows[1]));
    EXPECT_EQ(again[4], rows[3]);
    EXPECT_EQ(again[5], "kaiser:8.60" + figuresOf(rows[2]));
    EXPECT_EQ(again[6], rows[1]);
}

} // namespace
