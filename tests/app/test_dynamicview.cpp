// The signal view's converter figures against what fftbench dynamic prints
// for the same file and settings: the same numbers to the last bit in JSON,
// and the same text in the table, for one segment and for an average, with
// the converter window and with another; and for the same tone list, noise
// and quantiser, with the tones measure --tones finds.
#include "tests/app/clirun.h"
#include "tests/support/soundfilewriter.h"

#include "converter/dynamicfigures.h"
#include "fourier/windowspec.h"
#include "frmfft/exportdialogs.h"
#include "signalview/signalview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Stands in for the real dialogs: an error's text is kept in a list instead of being shown, so no
// window waits for a click during the run and a test can ask what was said.
class NotedDialogs : public ExportDialogs
{
public:
    // Neither test here saves anything, so the answer is a default QString whatever is asked for.
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    void showError(QWidget*, const QString&, const QString& text) override { errors << text; }
    // The texts pile up until a test clears them; the tests below demand an empty list before they
    // compare any figures.
    QStringList errors;
};

// The exit status is checked with EXPECT because ASSERT cannot be used in a function that returns
// a value. After a failed run the caller still gets whatever was printed, and its own comparisons
// then fail too.
QByteArray dynamicOutput(const QStringList& args)
{
    const clirun::Outcome outcome = clirun::fftbench(QStringList{"dynamic"} + args);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    return outcome.out;
}

// A 12-bit converter's codes of a sine with a second and a third harmonic,
// as floats at 48 kHz, so the harmonics' table has measured rows.
QString converterFile(const QTemporaryDir& dir)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("converter.wav"));
    std::vector<double> values;
    // Radians per sample. In 16384 samples the tone makes 1000.3 * 16384 / 48000 = 341.44 cycles,
    // not a whole number, so the window's shape has a part in the figures.
    const double w = 2 * std::numbers::pi * 1000.3 / 48000;
    // 65536 samples are four times the longest segment used below, so the averaged cases have more
    // than one segment to average.
    for (int k = 0; k < 65536; ++k) {
        // The second harmonic lies at 20 lg(0.003 / 0.95) = -50 dBc and the third at -59.6 dBc.
        // The three amplitudes add up to 0.954, so no sample goes beyond 1.
        const double x =
            0.95 * std::cos(w * k + 0.3) + 3e-3 * std::cos(2 * w * k) + 1e-3 * std::cos(3 * w * k);
        // Steps of 1/2048 make 4096 from -1 to 1, which is 12 bits: x = 0.3 gives 614.4, rounded
        // to 614, and 0.2998046875 is stored. A 32-bit float holds such multiples exactly, so
        // storing them as floats adds no error.
        values.push_back(std::round(x * 2048) / 2048);
    }
    EXPECT_TRUE(testsupport::writeSoundFile(path, values));
    return path;
}

// fftbench dynamic's field names and the panel's row of each.
const std::vector<std::pair<const char*, const char*>> kRows = {
    {"snr_db", "SNR (dB)"},
    {"sinad_db", "SINAD (dB)"},
    {"thd_db", "THD (dBc)"},
    {"sfdr_db", "SFDR (dB)"},
    {"sfdr_hz", "SFDR spur (Hz)"},
    {"enob_bits", "ENOB (bits)"},
    {"noise_floor_dbfs_per_line", "Noise floor (dBFS per line)"},
    {"noise_floor_dbfs_per_hz", "Noise floor (dBFS per Hz)"},
    {"fundamental_hz", "Fundamental (Hz)"},
    {"fundamental_dbfs", "Fundamental (dBFS)"},
    {"leakage_dbc", "Window leakage (dBc)"}};

// Finds the view's figure by the command's field name. Each field of kRows needs an entry here: an
// unknown name is a test failure and reads as 0, and a figure that was not measured is a failure
// that gives its reason.
double shownValue(const DynamicFigures& f, const std::string& field)
{
    // Pointers into f, so that a figure's reason is at hand as well as its value; they are used
    // only during this call.
    const std::vector<std::pair<std::string, const Figure*>> figures = {
        {"snr_db", &f.snrDb},
        {"sinad_db", &f.sinadDb},
        {"thd_db", &f.thdDb},
        {"sfdr_db", &f.sfdrDb},
        {"sfdr_hz", &f.sfdrHz},
        {"enob_bits", &f.enobBits},
        {"noise_floor_dbfs_per_line", &f.noiseFloorDbfsPerLine},
        {"noise_floor_dbfs_per_hz", &f.noiseFloorDbfsPerHz},
        {"fundamental_dbfs", &f.fundamentalDbfs},
        {"leakage_dbc", &f.leakageDbc}};
    // The fundamental's frequency is a plain number without a measured state, so it cannot stand
    // in the list of figures.
    if (field == "fundamental_hz")
        return f.fundamentalHz;
    for (const auto& [name, figure] : figures)
        if (name == field) {
            EXPECT_TRUE(figure->measured()) << field << ": " << figure->reason;
            return figure->value;
        }
    ADD_FAILURE() << "no field " << field;
    return 0;
}

// Looks a row up by its header's text and not by its position, so the panel's rows may change
// order without breaking the test, while a renamed header is reported as a missing row.
QString panelCell(const SignalView& view, const char* row)
{
    auto* table = view.findChild<QTableWidget*>(QStringLiteral("FiguresTable"));
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->verticalHeaderItem(r)->text() == QLatin1String(row))
            return table->item(r, 0)->text();
    ADD_FAILURE() << "no row " << row;
    return {};
}

// Every figure and harmonic of the view bit for bit as dynamic prints them
// in JSON with args, and the panel's text as its table prints it.
void expectPrintedFigures(const SignalView& view, const QStringList& args, const std::string& label)
{
    const DynamicFigures& f = view.figures();
    // ASSERT leaves only this helper: the calling test goes on with its next case.
    ASSERT_TRUE(f.failure.empty()) << label << ": " << f.failure;

    // Every figure and harmonic, bit for bit.
    const QJsonObject json =
        QJsonDocument::fromJson(dynamicOutput(args + QStringList{"--format", "json"}))
            .object()["figures"]
            .toObject();
    for (const auto& [field, row] : kRows) {
        ASSERT_TRUE(json[field].isDouble()) << label << ": " << field;
        // EXPECT_EQ on doubles allows no tolerance: the printed text must read back to the very
        // double the view holds.
        EXPECT_EQ(shownValue(f, field), json[field].toDouble()) << label << ": " << field;
    }
    const QJsonArray harmonics = json["harmonics"].toArray();
    // The sizes must agree before the loop, which indexes the view's rows by the command's count.
    ASSERT_EQ(qsizetype(f.harmonics.size()), harmonics.size()) << label;
    for (qsizetype h = 0; h < harmonics.size(); ++h) {
        const QJsonObject printed = harmonics[h].toObject();
        const HarmonicRow& shown = f.harmonics[std::size_t(h)];
        EXPECT_EQ(shown.order, printed["order"].toInt()) << label;
        EXPECT_EQ(shown.frequencyHz, printed["frequency_hz"].toDouble()) << label;
        // Both sides must agree on whether a level exists; the values are compared only if it
        // does, as a null would read as 0.
        EXPECT_EQ(shown.levelDbc.measured(), printed["level_dbc"].isDouble()) << label;
        if (shown.levelDbc.measured()) {
            EXPECT_EQ(shown.levelDbc.value, printed["level_dbc"].toDouble()) << label;
        }
    }
    // Keeps the loop above from passing with no level compared: every signal in these tests sets a
    // second harmonic, the first row.
    EXPECT_TRUE(f.harmonics.at(0).levelDbc.measured()) << label;

    // And the panel's text is the table's.
    const QStringList lines = QString::fromUtf8(dynamicOutput(args)).split('\n');
    for (const auto& [field, row] : kRows) {
        QString printed;
        // The space after the name makes the whole name match and not just its beginning. What
        // follows is the value with its padding, which trimmed() removes; if no line matches,
        // printed stays empty and the comparison fails.
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String(field) + ' '))
                printed = line.mid(int(qstrlen(field))).trimmed();
        EXPECT_EQ(panelCell(view, row), printed) << label << ": " << field;
    }
}

// Settings given twice, to the view's widgets and as options of the command. An empty window
// leaves --window out, so the command's own default is held against defaultDynamicWindow().
struct Case
{
    const char* window; // empty: the converter window
    int size;
    bool average;
};

// One view serves all cases, so each case after the first also checks that changed settings reach
// the figures of a file already open.
TEST(DynamicView, ShowsWhatTheCommandPrintsForTheSameFileAndSettings)
{
    const QTemporaryDir dir;
    const QString path = converterFile(dir);
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    const QString converter =
        QString::fromStdString(fourier::windowSpecText(defaultDynamicWindow()));
    for (const Case c : {Case{"", 16384, false}, Case{"", 8192, true}, Case{"hft95", 4096, false},
                         Case{"Blackman-Harris", 4096, true}}) {
        const QString window = *c.window ? QString::fromLatin1(c.window) : converter;
        const std::string label =
            window.toStdString() + " " + std::to_string(c.size) + (c.average ? " averaged" : "");
        view.findChild<QComboBox*>(QStringLiteral("WindowBox"))->setCurrentText(window);
        view.findChild<QComboBox*>(QStringLiteral("SizeBox"))
            ->setCurrentText(QString::number(c.size));
        view.findChild<QCheckBox*>(QStringLiteral("AverageBox"))->setChecked(c.average);
        // The file is opened once, after the first case's settings are in place; later cases
        // change the widgets alone.
        if (view.path().isEmpty()) {
            ASSERT_TRUE(view.openFile(path));
        }
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
        QStringList args{"--input", path, "--size", QString::number(c.size)};
        if (*c.window)
            args << "--window" << window;
        if (c.average)
            args << "--average";
        expectPrintedFigures(view, args, label);
    }
}

// The texts go unchanged into the view's fields and into the command's options, so both sides
// parse the same spelling.
struct ToneCase
{
    const char* tones;
    const char* noise;
    const char* quantiser; // empty: none
    int size;
    const char* window;
    double rate;
};

TEST(DynamicView, ShowsWhatTheCommandsPrintForTheSameToneList)
{
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    const QString converter =
        QString::fromStdString(fourier::windowSpecText(defaultDynamicWindow()));
    ASSERT_TRUE(view.newSynthetic());
    for (const ToneCase c :
         {ToneCase{"1000.3hz:0.9995:30:-70/-80", "none", "12", 16384, "", 48000},
          ToneCase{"101.37:0.5:0:-60,157.2:0.01,dc:0.001", "gaussian:1e-4", "16:2", 4096, "hft95",
                   1000},
          ToneCase{"1000.3hz:9.6:45:-50", "uniform:2", "12:8", 8192, "Blackman-Harris", 48000},
          ToneCase{"300.25:0.7:10:-40/-55", "gaussian:1e-3", "", 2048, "kaiser:8.6", 2000}}) {
        const QString window = *c.window ? QString::fromLatin1(c.window) : converter;
        const std::string label = std::string(c.tones) + " " + c.noise + " " + c.quantiser + " " +
                                  std::to_string(c.size) + " " + window.toStdString();
        view.findChild<QComboBox*>(QStringLiteral("WindowBox"))->setCurrentText(window);
        view.findChild<QComboBox*>(QStringLiteral("SizeBox"))
            ->setCurrentText(QString::number(c.size));
        view.findChild<QLineEdit*>(QStringLiteral("NoiseModelEdit"))
            ->setText(QString::fromLatin1(c.noise));
        view.findChild<QLineEdit*>(QStringLiteral("QuantiserEdit"))
            ->setText(QString::fromLatin1(c.quantiser));
        auto* tones = view.findChild<QLineEdit*>(QStringLiteral("TonesEdit"));
        tones->setText(QString::fromLatin1(c.tones));
        view.findChild<QDoubleSpinBox*>(QStringLiteral("ToneRateBox"))->setValue(c.rate);
        // What the fields said on the way there is not this case's.
        dialogs.errors.clear();
        // setText() emits neither returnPressed nor editingFinished. The key press does, and it
        // comes last, when every field holds this case's value.
        QTest::keyClick(tones, Qt::Key_Return);
        ASSERT_TRUE(dialogs.errors.isEmpty())
            << label << ": " << dialogs.errors.join('\n').toStdString();
        ASSERT_NE(view.synthetic(), nullptr);
        // The window is always spelled out here, since measure takes the same list and must not
        // fall back on a default of its own. QString::number keeps six significant digits, enough
        // for these rates.
        QStringList args{"--tones",       QString::fromLatin1(c.tones),
                         "--noise-model", QString::fromLatin1(c.noise),
                         "--size",        QString::number(c.size),
                         "--rate",        QString::number(c.rate),
                         "--window",      window};
        if (*c.quantiser)
            args << "--quantize" << QString::fromLatin1(c.quantiser);
        expectPrintedFigures(view, args, label);

        // The tones found are those measure --tones finds, to the bit.
        const clirun::Outcome measured =
            clirun::fftbench(QStringList{"measure"} + args + QStringList{"--format", "json"});
        ASSERT_EQ(measured.exitCode, 0) << measured.err.toStdString();
        std::vector<double> lines;
        for (const QJsonValue row : QJsonDocument::fromJson(measured.out)["rows"].toArray())
            if (row["line"].isDouble())
                lines.push_back(row["line"].toDouble());
        // With equal counts, finding each of the command's lines in the view below shows that
        // neither side has a tone the other lacks, as long as the lines are distinct. Their order
        // does not matter.
        ASSERT_EQ(lines.size(), view.tones().size()) << label;
        for (const double line : lines)
            EXPECT_TRUE(
                std::ranges::any_of(view.tones(), [&](const auto& t) { return t.line == line; }))
                << label << ": line " << line;

        // The quantiser's clipping is said as the command says it.
        const QString note = view.findChild<QLabel*>(QStringLiteral("FiguresNote"))->text();
        // Compares two yes-or-no answers, so a note without clipping fails just as a missing note
        // does.
        EXPECT_EQ(note.contains(QStringLiteral("quantiser clipped")),
                  measured.err.contains("quantiser clipped"))
            << label << ": " << note.toStdString();
    }
}

} // namespace
