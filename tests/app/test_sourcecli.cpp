// The signal options of export and measure, run as a user runs them: the
// bench signal through --size is the window's export byte for byte, a tone
// list's tones are found where they are and at their level (and a hidden one
// reported missing, not invented), clipping is told, and every bad value is a
// usage error naming its option.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Outcome
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

Outcome fftbench(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(FFTBENCH_EXE), args);
    EXPECT_TRUE(process.waitForFinished(60000)) << args.join(' ').toStdString();
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QJsonObject json(const Outcome& outcome)
{
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    return QJsonDocument::fromJson(outcome.out).object();
}

TEST(SourceOptions, BenchSignalAtTheWindowsSizeIsTheWindowsExport)
{
    for (const QStringList& settings :
         {QStringList{}, QStringList{"--window", "Hamming", "--noise", "20", "--freq", "37"},
          QStringList{"--window", "kaiser:8.6", "--type", "phase", "--noise", "5"},
          QStringList{"--chart", "input", "--noise", "100", "--freq", "3"}}) {
        const Outcome window = fftbench(QStringList{"export", "--csv", "-"} + settings);
        const Outcome sized =
            fftbench(QStringList{"export", "--size", "2048", "--csv", "-"} + settings);
        ASSERT_EQ(window.exitCode, 0) << window.err.toStdString();
        EXPECT_EQ(sized.out, window.out) << settings.join(' ').toStdString();
        EXPECT_GT(window.out.count('\n'), 1000);
    }
}

TEST(SourceOptions, BenchSignalAtAnotherSizeMeasuresItsComponentsThere)
{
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
        EXPECT_EQ(tone["status"].toString(), "found");
        EXPECT_NEAR(tone["line"].toDouble(), 1000.37, c.line) << c.window;
        EXPECT_NEAR(tone["level_dbfs"].toDouble(), 20 * std::log10(0.25), c.levelDb) << c.window;
        EXPECT_NEAR(tone["frequency_hz"].toDouble(), 1000.37 * 1000 / 8192, 1e-3);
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
    EXPECT_TRUE(rectangle[1].toObject()["line"].isNull());
}

TEST(SourceOptions, TheQuantiserSaysWhenItClips)
{
    const Outcome clipping =
        fftbench({"measure", "--tones", "100:1.5", "--quantize", "8", "--format", "json"});
    EXPECT_EQ(clipping.exitCode, 0);
    EXPECT_GT(json(clipping)["settings"].toObject()["clipped_samples"].toDouble(), 0);
    EXPECT_TRUE(clipping.err.contains("the quantiser clipped")) << clipping.err.toStdString();
    const Outcome within =
        fftbench({"measure", "--tones", "100:0.5", "--quantize", "8", "--format", "json"});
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
             {{"export", "--tones", "5:1", "--png", "x.png"}, "--png"},
             {{"export", "--size", "100000", "--csv", "-"}, "--size"}}) {
        const Outcome outcome = fftbench(c.args);
        EXPECT_EQ(outcome.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_TRUE(outcome.err.contains(c.option)) << outcome.err.toStdString();
        EXPECT_EQ(outcome.err.count('\n'), 1) << outcome.err.toStdString();
    }
}

} // namespace
