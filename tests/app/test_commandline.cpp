// The program's commands, run as a user runs them: a separate process with no
// display and no platform named, checked against the window in the same
// state (the file the context menu writes, the chart's own rendering, the
// panel's numbers), and every bad invocation against its exit status, its
// one-line message and the files it must leave alone.
#include "benchcore/randomstate.h"
#include "benchcore/spectypes.h"
#include "estimation/measurement.h"
#include "frmfft/exportactions.h"
#include "frmfft/frmfft.h"
#include "frmfft/textgrid.h"
#include "studies/accuracystudy.h"
#include "studies/accuracysweep.h"

#include "fourier/windowfigures.h"
#include "fourier/windowspec.h"
#include "rchart/chartexport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <signal.h>

#include <charconv>
#include <csignal>
#include <memory>
#include <ostream>

namespace {

// What one run of the program left behind. The two streams are kept apart and as raw bytes, so
// that tests can compare output byte for byte and demand that one of them is empty.
struct CliResult
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// The user's environment without a display or a platform: every command must
// run headless on its own.
QProcessEnvironment headless()
{
    // Everything else, such as PATH and any library paths, is kept, because the child process may
    // need it to start at all.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Runs the program to its end and collects both streams. Nothing is fed to its standard input. A
// caller checks the exit code itself, since some tests want a failing one; what is checked here is
// only that the process ended, and by itself rather than by a signal.
CliResult runCli(const QStringList& args, const QProcessEnvironment& env = headless())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(FFTBENCH_EXE), args);
    // False after 60 seconds and also when the program could not be started, so a wrong
    // FFTBENCH_EXE shows up here too.
    const bool finished = process.waitForFinished(60000);
    // EXPECT and not ASSERT, because ASSERT returns from the function without a value and so
    // compiles only where the return type is void. The test goes on after a failure here.
    EXPECT_TRUE(finished) << args.join(' ').toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << args.join(' ').toStdString();
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Gives an empty array for a file that cannot be opened as well as for an empty one. A test that
// needs the file to exist has to check that the result is not empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers every save dialog with one path.
class AnswerDialogs : public ExportDialogs
{
public:
    explicit AnswerDialogs(QString path) : m_path(std::move(path)) {}
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return m_path;
    }
    // A dialog would wait for a click that nobody makes. A failed export is turned into a failure
    // of the running test instead.
    void showError(QWidget*, const QString&, const QString& text) override
    {
        ADD_FAILURE() << text.toStdString();
    }

private:
    QString m_path;
};

// One state of the controls, used for both sides of a comparison: args() turns it into options for
// the command, WindowState::set() into movements of the window's controls. noise and freq are in
// the command's units, and type is an index.
struct Settings
{
    QString window;
    int noise;
    int freq;
    int type;
    bool logY;

    QStringList args() const
    {
        // The order has to be that of the buttons in RGSpecType, since set() clicks the button
        // with the same index. exportCases() counts up to SpecTypes.size(), so the table also
        // needs an entry for each of those; the index is not checked.
        static const char* const types[] = {"magnitude", "power", "phase", "cosine",
                                            "sine",      "real",  "imag"};
        // Window, noise and freq must stay the first three pairs: measureArgs() takes the first
        // six strings and so cuts off the type and the log switch.
        QStringList list{"--window", window,
                         "--noise",  QString::number(noise),
                         "--freq",   QString::number(freq),
                         "--type",   types[type]};
        if (logY)
            list << "--log-y";
        return list;
    }
    // The settings measure reads: the panel has no spectrum type.
    QStringList measureArgs() const { return args().mid(0, 6); }
};

// The window as a user leaves it: started, controls set through their own
// events and handlers, then the cycle run again from the generator's start
// value, which is the state a command reproduces.
class WindowState : public ::testing::Test
{
protected:
    // The generator's state is global and outlives a test, so it is reset before the form is
    // built. Form1 is set before the window is shown, so that code reached by showing it finds the
    // pointer in place. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        RandomState = RandomStartValue;
        m_form = std::make_unique<TForm1>();
        Form1 = m_form.get();
        m_form->show();
        m_form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        // The global pointer is cleared before the form is destroyed, so that it never points at a
        // dead window, not even between two tests.
        Form1 = nullptr;
        m_form.reset();
    }

    TForm1& form() { return *m_form; }
    // The directory belongs to the fixture, so each test gets a fresh one and it is removed
    // together with the files in it.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Brings the window to the given state. The order matters at the end: the controls come first,
    // then the generator's reset, then one more calculation.
    void set(const Settings& s)
    {
        TForm1& f = form();
        // The scroll bars count the other way round from the settings: noise 20 is position 80,
        // and freq 37 is position 63.
        f.ScrollBar1->setValue(100 - s.noise);
        f.SBFreq1->setValue(100 - s.freq);
        // click() and not setChecked(), because only a click emits the button's clicked signal, as
        // a user's press does.
        f.RGSpecType->button(s.type)->click();
        // A name the list does not hold ("None") selects no item: no weighting.
        f.CBoxWind->SetText(s.window);
        // findText() gives -1 for a text that is not in the list, and that index is what clears
        // the selection. The change handler is then called directly, so the form takes up the new
        // window whichever signals the two setters emit.
        f.CBoxWind->SetItemIndex(f.CBoxWind->findText(s.window));
        f.CBoxWindChange(f.CBoxWind);
        // A click toggles the box, so it is made only when the box differs from the wanted state.
        // Clicking regardless would undo a state left by an earlier set() in the same test.
        if (s.logY != f.CBLogY->isChecked())
            f.CBLogY->click();
        // Each handler above may have run a calculation and drawn random numbers. Without this
        // second reset the noise in the final cycle would depend on how many controls were moved,
        // and would not match a command that starts from the start value.
        RandomState = RandomStartValue;
        f.CalcAndDisplay();
    }

    // What the chart's "Export Data…" writes.
    QByteArray menuExport(TRChart& chart)
    {
        // The same file is used for each call, so the bytes have to be read before the next
        // export, as is done here.
        const QString file = path(QStringLiteral("menu.csv"));
        // The form takes ownership of the dialogs. They must be in place before exportData() asks
        // for a file name, or the export would open a real dialog and wait.
        form().exportActions().setDialogs(std::make_unique<AnswerDialogs>(file));
        form().exportActions().exportData(chart);
        return contents(file);
    }

private:
    std::unique_ptr<TForm1> m_form;
    QTemporaryDir m_dir;
};

class ExportMatchesWindow : public WindowState, public testing::WithParamInterface<Settings>
{
};

TEST_P(ExportMatchesWindow, CsvIsTheMenuExportByteForByte)
{
    const Settings s = GetParam();
    // A dash as the file name sends the CSV to standard output, so the comparison needs no file on
    // the command's side.
    const CliResult run = runCli(QStringList{"export"} + s.args() + QStringList{"--csv", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    set(s);
    const QByteArray window = menuExport(*form().RChart2);
    // contents() returns nothing for a file it cannot open. This stops a failed menu export from
    // being compared as if it were a result.
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(run.out, window);
}

// Three windows with each spectrum type at noise 20 and freq 37, then two cases with the
// logarithmic axis.
std::vector<Settings> exportCases()
{
    std::vector<Settings> cases;
    for (const char* window : {"None", "Hamming", "Blackman-Harris"}) {
        for (int type = 0; type < int(SpecTypes.size()); ++type)
            cases.push_back({window, 20, 37, type, false});
    }
    // The log cases use only types 0 and 1, magnitude and power. The command refuses --log-y for
    // phase, as the case LogWithoutLogAxis below expects.
    cases.push_back({"Hamming", 50, 80, 0, true});
    // Noise 0 and freq 0 are the lower ends of both settings; at freq 0 the variable sine is
    // absent from the signal.
    cases.push_back({"Cos2", 0, 0, 1, true});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(TypesAndWindows, ExportMatchesWindow, testing::ValuesIn(exportCases()),
                         [](const testing::TestParamInfo<Settings>& c) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. Blackman-Harris with type 3 becomes
                             // BlackmanHarris3, and the suffix keeps Hamming0log apart from
                             // Hamming0.
                             QString name = c.param.window + QString::number(c.param.type) +
                                            (c.param.logY ? "log" : "");
                             return name.remove('-').toStdString();
                         });

TEST_F(WindowState, InputChartCsvAndPicturesMatchTheWindow)
{
    const Settings s{"Blackman", 30, 12, 0, false};
    const QString png = path("cli.png");
    const QString svg = path("cli.svg");
    const QString csv = path("cli.csv");
    // All three formats are asked for in one run, so this also covers writing several files from
    // the same chart. Standard output must then stay empty.
    const CliResult run = runCli(QStringList{"export", "--chart", "input"} + s.args() +
                                 QStringList{"--png", png, "--svg", svg, "--csv", csv});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    set(s);
    TRChart& chart = *form().RChart1;
    EXPECT_EQ(contents(csv), menuExport(chart));

    // Both pictures are brought to one pixel format first. QImage's comparison also takes the
    // format into account, and a PNG may be loaded in another format than the one it was rendered
    // in.
    const QImage expected =
        chartexport::renderImage(chart, 1.0).convertToFormat(QImage::Format_ARGB32);
    const QImage written = QImage(png).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(written.size(), chart.size());
    EXPECT_TRUE(written == expected) << "the PNG differs from the chart's own rendering";

    // The expected SVG is written to memory with the chart's caption as its title. The title is
    // part of the bytes, so the command has to use the same one.
    QByteArray svgBytes;
    {
        QBuffer buffer(&svgBytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(chartexport::writeSvg(chart, buffer, chart.Caption()));
    }
    EXPECT_EQ(contents(svg), svgBytes);
}

TEST_F(WindowState, SizeAndScaleShapeThePicture)
{
    const QString png = path("big.png");
    // Neither noise nor type is named here. The match with noise 0 and type 0 below therefore also
    // pins down the command's defaults.
    const CliResult run = runCli({"export", "--window", "Hamming", "--freq", "40", "--png", png,
                                  "--size", "800x300", "--scale", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(png);
    // The size gives the layout and the scale multiplies its pixels: 800 by 300 at scale 2 is 1600
    // by 600.
    EXPECT_EQ(image.size(), QSize(1600, 600));

    set({"Hamming", 0, 40, 0, false});
    // The chart itself is resized to 800 by 300 and only its rendering is scaled. Resizing it to
    // 1600 by 600 and rendering at scale 1 would lay it out anew and need not give the same
    // picture.
    form().RChart2->resize(800, 300);
    const QImage expected =
        chartexport::renderImage(*form().RChart2, 2.0).convertToFormat(QImage::Format_ARGB32);
    const QImage written = image.convertToFormat(QImage::Format_ARGB32);
    // Differing pixels are counted rather than the images compared as a whole, so that a failure
    // tells a stray pixel from a wholly different picture.
    int differing = 0;
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
            differing += written.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

double exactNumber(const QJsonValue& value)
{
    return value.toDouble(std::numeric_limits<double>::quiet_NaN());
}

TEST_F(WindowState, MeasureJsonHoldsThePanelsNumbers)
{
    // A middling state, then the lower end of both settings, where the third component is absent,
    // then noise 100 with freq 99 near the upper end.
    for (const Settings& s :
         {Settings{"Hamming", 40, 37, 0, false}, Settings{"None", 0, 0, 0, false},
          Settings{"Blackman-Nuttall", 100, 99, 2, false}}) {
        SCOPED_TRACE(s.measureArgs().join(' ').toStdString());
        const CliResult run = runCli(QStringList{"measure", "--format", "json"} + s.measureArgs());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        EXPECT_EQ(doc["settings"]["window"].toString(), s.window);
        const QJsonArray rows = doc["rows"].toArray();
        ASSERT_EQ(rows.size(), 3);

        set(s);
        // The expected numbers come from a Measurement made on the form's own transform. It has to
        // follow set(), which leaves in FFT1 the spectrum that the command should have reproduced.
        Measurement m;
        m.update(*form().FFT1, s.freq, form().CBoxWind->ItemIndex());
        // The panel's table is found by its object name, so renaming the widget breaks this line
        // at run time and not at compile time.
        const QList<QStringList> panel =
            form().findChild<TextGrid*>(QStringLiteral("MeasurementTable"))->rows();
        for (int c = 0; c < 3; ++c) {
            const QJsonObject row = rows[c].toObject();
            const ComponentRow& expected = m.rows()[std::size_t(c)];
            // Checked before the state is looked at: the gain belongs to the window and not to a
            // component, so it is present even in a row without an estimate.
            EXPECT_EQ(exactNumber(row["coherent_gain"]), m.figures()->coherentGain);
            if (expected.state != ComponentRow::State::Estimated) {
                EXPECT_NE(row["status"].toString(), QStringLiteral("ok"));
                EXPECT_TRUE(row["estimated_line"].isNull());
                continue;
            }
            EXPECT_EQ(row["status"].toString(), QStringLiteral("ok"));
            EXPECT_EQ(exactNumber(row["estimated_line"]), expected.estimatedLine);
            EXPECT_EQ(exactNumber(row["estimated_amplitude"]), expected.estimatedAmplitude);
            EXPECT_EQ(exactNumber(row["true_line"]), expected.trueLine);
            // And as the panel prints them (its row c + 1, after the header).
            EXPECT_EQ(QString::number(exactNumber(row["estimated_line"]), 'f', 3), panel[c + 1][5]);
        }
        // The third row is the variable sine, the one component that the freq setting moves. At
        // freq 0 it does not exist, which the command reports as a status of its own and not as a
        // failed measurement.
        EXPECT_EQ(rows[2]["status"].toString(),
                  s.freq == 0 ? QStringLiteral("absent") : QStringLiteral("ok"));
    }
}

// Every record names its estimator; ratio is the default's bytes with only
// that field added, another estimator's rows are a Measurement's with it,
// and a component it cannot measure has null values.
TEST_F(WindowState, MeasureJsonNamesTheEstimatorAndHoldsItsNumbers)
{
    const QStringList args{"measure", "--format", "json",   "--window", "Blackman-Harris",
                           "--noise", "0",        "--freq", "1"};
    const CliResult plain = runCli(args);
    const CliResult ratio = runCli(args + QStringList{"--estimator", "ratio"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.out, ratio.out);
    EXPECT_EQ(QJsonDocument::fromJson(plain.out)["rows"][0]["estimator"].toString(),
              QStringLiteral("ratio"));
    set(Settings{"Blackman-Harris", 0, 1, 0, false});
    // The ratio estimator is covered by the comparison above, so the loop takes two others. The
    // name is read up to its terminating zero, so estimatorkind::name() must return text that ends
    // in one.
    for (const EstimatorKind kind : {EstimatorKind::lobeFit, EstimatorKind::candan}) {
        const QString name = QString::fromLatin1(estimatorkind::name(kind).data());
        const CliResult run = runCli(args + QStringList{"--estimator", name});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonArray rows = QJsonDocument::fromJson(run.out)["rows"].toArray();
        ASSERT_EQ(rows.size(), 3);
        Measurement m;
        // The estimator is set before update(), and only one is given. That leaves one row per
        // component, so that index c means the same component here and in the JSON.
        m.setEstimators({kind});
        m.update(*form().FFT1, 1, form().CBoxWind->ItemIndex());
        for (int c = 0; c < 3; ++c) {
            const QJsonObject row = rows[c].toObject();
            const ComponentRow& expected = m.rows()[std::size_t(c)];
            EXPECT_EQ(row["estimator"].toString(), name);
            if (expected.state == ComponentRow::State::Estimated)
                EXPECT_EQ(exactNumber(row["estimated_line"]), expected.estimatedLine);
            else
                EXPECT_TRUE(row["estimated_line"].isNull());
        }
        // The variable sine at line 3.26: Blackman-Harris's lobe reaches DC.
        EXPECT_EQ(rows[2]["status"].toString(), QStringLiteral("unmeasured"));
        EXPECT_TRUE(rows[2]["error_lines"].isNull());
    }
}

TEST(Figures, CsvHoldsEachWindowsFiguresExactly)
{
    const CliResult run = runCli(
        {"figures", "--windows", "Hamming,kaiser:8.6,hft95", "--size", "1024", "--format", "csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    // One header line and one line for each of the three windows; trimmed() has removed the final
    // line break, which would otherwise count as a fifth line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("window,coherent_gain,enbw_lines,processing_loss_db,"));
    const char* const names[] = {"Hamming", "kaiser:8.6", "hft95"};
    for (int w = 0; w < 3; ++w) {
        SCOPED_TRACE(names[w]);
        const QList<QByteArray> cells = lines[w + 1].split(',');
        EXPECT_EQ(cells[0], QByteArray(names[w]));
        // The figures are computed here from the same text and the same 1024 points, so equality
        // holds only if the CSV carries enough digits to restore the double exactly.
        const auto figures = fourier::windowFigures(
            fourier::windowSpecWeights(fourier::parseWindowSpec(names[w]), 1024));
        // Column 2 is enbw_lines by the header checked above. If the cell cannot be parsed the
        // value stays 0, which no noise bandwidth equals, so the test fails.
        double enbw = 0;
        std::from_chars(cells[2].data(), cells[2].data() + cells[2].size(), enbw);
        EXPECT_EQ(enbw, figures.noiseBandwidth);
    }
}

TEST(Figures, DefaultIsTheWindowListsEight)
{
    const CliResult run = runCli({"figures", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(run.out)["rows"].toArray();
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0]["window"].toString(), QStringLiteral("Rectangle"));
    EXPECT_EQ(rows[7]["window"].toString(), QStringLiteral("Blackman-Nuttall"));
    // A figure that does not exist is null, never a number: the rectangle's
    // side lobes fall by about 6 dB per octave, so that one exists.
    EXPECT_TRUE(rows[0]["sidelobe_falloff_db_per_octave"].isDouble());
}

struct BadCase
{
    const char* name;
    // @DIR@ stands for the test's temporary directory. The table is built before any such
    // directory exists, so the path is filled in when the case runs.
    QStringList args;
    // 2 where the command line itself is refused, 1 where it was understood but a file could not
    // be read, used or written.
    int exitCode;
    const char* message; // a part of the one-line message
};

class BadInvocation : public testing::TestWithParam<BadCase>
{
};

TEST_P(BadInvocation, SaysWhatIsWrongAndTouchesNothing)
{
    const BadCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString kept = dir.filePath("kept.csv");
    {
        // The inner block closes the file, and so writes out its contents, before the program is
        // started.
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old contents\n");
    }
    QStringList args;
    // Each argument is taken by value because replace() changes the string in place, and the table
    // is constant.
    for (QString arg : c.args)
        args << arg.replace(QStringLiteral("@DIR@"), dir.path());
    const CliResult run = runCli(args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // The message comes in the local encoding and the table's text is UTF-8. Both are decoded
    // before they are compared, because many messages contain curly quotation marks.
    const QString err = QString::fromLocal8Bit(run.err);
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
    // Exactly one line break means that no usage text or second message follows the first.
    EXPECT_EQ(err.count('\n'), 1) << "one line: " << err.toStdString();
    EXPECT_EQ(contents(kept), QByteArray("old contents\n"));
    // Catches files that should not have been created, such as new.png in BadSize, as well as
    // visible temporary files left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.csv"});
}

// The unwritable paths do not rely on permissions, which would not stop a test run as root.
// kept.csv/x.csv fails because kept.csv is a file and not a directory, and missing/x.png because
// its directory does not exist.
const BadCase kBadCases[] = {
    {"UnknownCommand", {"plot"}, 2, "unknown command \u201cplot\u201d"},
    // `fftbench FILE` opens the window on a file that exists; one that does
    // not is said to exist nowhere, before any window opens.
    {"RecordingThatDoesNotExist",
     {"@DIR@/minute.wav"},
     2,
     "minute.wav\u201d, and no file of that name exists"},
    {"UnknownOption", {"export", "--colour", "red", "--csv", "@DIR@/kept.csv"}, 2, "colour"},
    {"UnknownWindow", {"export", "--window", "Hanning", "--csv", "@DIR@/kept.csv"}, 2, "Hanning"},
    {"ParameterOutOfRange", {"measure", "--window", "kaiser:-1"}, 2, "kaiser:-1"},
    {"NoiseTooHigh", {"export", "--noise", "101", "--csv", "@DIR@/kept.csv"}, 2, "0..100"},
    {"NoiseNotANumber", {"measure", "--noise", "lots"}, 2, "\u201clots\u201d"},
    {"FreqNegative", {"measure", "--freq", "-1"}, 2, "--freq"},
    {"UnknownType", {"export", "--type", "db", "--csv", "-"}, 2, "magnitude, power"},
    {"LogWithoutLogAxis", {"export", "--type", "phase", "--log-y", "--csv", "-"}, 2, "phase"},
    {"NothingToExport", {"export", "--window", "Hamming"}, 2, "--csv, --png or --svg"},
    {"BadSize", {"export", "--size", "10x10", "--png", "@DIR@/new.png"}, 2, "10x10"},
    {"BadScale", {"export", "--scale", "0", "--png", "@DIR@/new.png"}, 2, "0.25..8"},
    {"FiguresSizeNotPowerOfTwo", {"figures", "--size", "1000"}, 2, "power of two"},
    {"FiguresUnknownWindow", {"figures", "--windows", "Hamming,nope"}, 2, "nope"},
    {"UnknownFormat", {"measure", "--format", "xml"}, 2, "table, json"},
    {"StrayArgument", {"figures", "extra"}, 2, "extra"},
    {"TooFewDraws", {"accuracy", "--draws", "5"}, 2, "10..100000"},
    {"NegativeSeed", {"accuracy", "--seed", "-1"}, 2, "--seed"},
    {"LevelsBackwards", {"accuracy", "--noise-levels", "10:0:5"}, 2, "FROM:TO:STEP"},
    {"LevelsNotNumbers", {"accuracy", "--noise-levels", "a:b:c"}, 2, "a:b:c"},
    {"StudyUnknownWindow", {"accuracy", "--windows", "Hamming,nope"}, 2, "nope"},
    {"UnknownEstimator",
     {"measure", "--estimator", "quinn"},
     2,
     "unknown estimator \u201cquinn\u201d; the accepted names are ratio, dtft-peak"},
    {"StudyUnknownEstimator",
     {"accuracy", "--estimators", "ratio,nope"},
     2,
     "Unknown estimator \"nope\"; the accepted names are ratio, dtft-peak"},
    {"StudyNoEstimator", {"accuracy", "--estimators", ""}, 2, "Unknown estimator \"\""},
    {"ShardZero", {"accuracy", "--shard", "0/3"}, 2, "I/N with 1 <= I <= N <= 1000000"},
    {"ShardBeyondCount", {"accuracy", "--shard", "4/3"}, 2, "\u201c4/3\u201d is not I/N"},
    {"ShardNotANumber", {"accuracy", "--shard", "two"}, 2, "\u201ctwo\u201d"},
    {"ShardsWithoutAuto", {"accuracy", "--shards", "3"}, 2, "--shards goes with --shard auto"},
    {"ShardWithFormat",
     {"accuracy", "--shard", "1/2", "--format", "json"},
     2,
     "--format does not apply to a shard"},
    {"ShardToUnwritableFile",
     {"accuracy", "--draws", "10", "--windows", "Hamming", "--shard", "1/2", "--output",
      "@DIR@/kept.csv/x.txt"},
     1,
     "kept.csv/x.txt"},
    {"MergeNothing", {"merge"}, 2, "no shard files to merge"},
    {"MergeUnknownFormat", {"merge", "--format", "xml", "x"}, 2, "csv, json"},
    {"MergeMissingFile", {"merge", "@DIR@/none.txt"}, 1, "cannot read \u201c"},
    {"MergeNotAShard", {"merge", "@DIR@/kept.csv"}, 1, "is not a whole shard of a study"},
    {"UnwritableFile", {"export", "--csv", "@DIR@/kept.csv/x.csv"}, 1, "kept.csv/x.csv"},
    // The CSV could be written, the PNG not: neither is.
    {"OneOfTwoUnwritable",
     {"export", "--csv", "@DIR@/kept.csv", "--png", "@DIR@/missing/x.png"},
     1,
     "missing/x.png"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadInvocation, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& c) {
                             return std::string(c.param.name);
                         });

TEST(Help, ProgramHelpAndTheVersionArePrinted)
{
    const CliResult help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: fftbench [COMMAND [OPTIONS]]\n"))
        << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty());
    const CliResult version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // FFTBENCH_VERSION is joined to the text by the preprocessor's literals, so the program must
    // report the same version that the tests were built with.
    EXPECT_EQ(version.out, QByteArray("fftbench " FFTBENCH_VERSION "\n"));
}

struct CommandHelpCase
{
    const char* command;
    const char* option; // one of the command's own options, which its help lists
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it the parameter would be printed as raw bytes, here two addresses that can change from
// run to run.
void PrintTo(const CommandHelpCase& c, std::ostream* os)
{
    *os << c.command;
}

class CommandHelp : public testing::TestWithParam<CommandHelpCase>
{
};

// Usage names the program as the user types it and the command, whatever
// path the program was started by.
TEST_P(CommandHelp, UsageNamesTheCommandAndItsOptionsFollow)
{
    const CommandHelpCase& c = GetParam();
    const CliResult run = runCli({c.command, "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    EXPECT_EQ(lines.constFirst(), QByteArray("Usage: fftbench ") + c.command + " [options]");
    // The option must begin its own line after two spaces and be followed by a space. A mention
    // inside a sentence does not count, nor does a longer option that starts the same way.
    EXPECT_TRUE(run.out.contains(QByteArray("\n  ") + c.option + " ")) << run.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandHelp,
                         testing::Values(CommandHelpCase{"export", "--chart"},
                                         CommandHelpCase{"measure", "--format"},
                                         CommandHelpCase{"figures", "--windows"},
                                         CommandHelpCase{"accuracy", "--noise-levels"}),
                         [](const testing::TestParamInfo<CommandHelpCase>& c) {
                             return std::string(c.param.command);
                         });

// A limit checked on the wrong value or with the wrong bound lets a value
// through that each side's own limit rejects: every bound of a value that has
// several, each approached from both sides while the others stay valid.
struct LimitCase
{
    const char* name;
    QStringList args;
    // Empty when the value is accepted; else the whole of standard error.
    QString error;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.args.join(' ').toStdString();
}

class Limits : public testing::TestWithParam<LimitCase>
{
};

TEST_P(Limits, EachBoundAcceptsItsValueAndRejectsTheNext)
{
    const LimitCase& c = GetParam();
    const CliResult run = runCli(c.args);
    // An accepted value must give a clean success: status 0, no warning on standard error and some
    // output.
    if (c.error.isEmpty()) {
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_FALSE(run.out.isEmpty());
        return;
    }
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // The whole message is compared, not a part as in BadInvocation, so a limit quoted wrongly in
    // the text fails as well.
    EXPECT_EQ(QString::fromLocal8Bit(run.err), c.error);
}

// Builds one case for --size. A CSV is exported and not a picture, so accepted sizes of up to
// 10000 pixels do not need a huge image. The rejected text goes back into the expected message.
LimitCase sizeCase(const char* name, const char* size, bool accepted)
{
    return {name,
            {"export", "--size", size, "--csv", "-"},
            accepted ? QString()
                     : QStringLiteral("fftbench: --size: \u201c%1\u201d is not WIDTHxHEIGHT in "
                                      "pixels, each 50..10000\n")
                           .arg(QLatin1String(size))};
}

// Builds one case for --noise-levels. One window and 10 draws, the fewest allowed, keep the
// accepted studies short. The rule's wording is taken from AccuracySweep, so the test checks that
// the command quotes it and does not fix the words.
LimitCase levelsCase(const char* name, const char* levels, bool accepted)
{
    return {name,
            {"accuracy", "--windows", "Hamming", "--freq", "37", "--draws", "10", "--noise-levels",
             levels},
            accepted ? QString()
                     : QStringLiteral("fftbench: --noise-levels: \u201c%1\u201d is not %2\n")
                           .arg(QLatin1String(levels),
                                QString::fromStdString(AccuracySweep::noiseLevelsRule()))};
}

// Each size case moves one dimension across a bound, such as 49 and 50 or 10000 and 10001, and
// keeps the other valid. For levels, 10:10:1 is a single level and still accepted, while a step of
// 0 would never reach the end. The table is filled before main, so noiseLevelsRule() must work
// that early.
const LimitCase kLimitCases[] = {
    sizeCase("WidthBelowLeast", "49x300", false),
    sizeCase("WidthLeast", "50x300", true),
    sizeCase("WidthMost", "10000x300", true),
    sizeCase("WidthAboveMost", "10001x300", false),
    sizeCase("HeightBelowLeast", "800x49", false),
    sizeCase("HeightLeast", "800x50", true),
    sizeCase("HeightMost", "800x10000", true),
    sizeCase("HeightAboveMost", "800x10001", false),
    levelsCase("FromBelowLeast", "-1:10:5", false),
    levelsCase("FromLeastToMost", "0:100:100", true),
    levelsCase("ToAboveMost", "0:101:100", false),
    levelsCase("FromAboveTo", "11:10:1", false),
    levelsCase("FromIsTo", "10:10:1", true),
    levelsCase("StepBelowLeast", "0:10:0", false),
};

INSTANTIATE_TEST_SUITE_P(Table, Limits, testing::ValuesIn(kLimitCases),
                         [](const testing::TestParamInfo<LimitCase>& c) {
                             return std::string(c.param.name);
                         });

// Told to use the X platform with no display, the program must try it and
// fail rather than quietly fall back to the offscreen one.
TEST(Platform, ANamedPlatformIsUsed)
{
    QProcessEnvironment env = headless();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // runCli() is not used because it expects a normal exit, and Qt normally aborts the process
    // when it cannot load its platform.
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(FFTBENCH_EXE), {"figures"});
    ASSERT_TRUE(process.waitForFinished(60000));
    // Either a crash or a status other than 0 will do; only a normal, successful run is wrong.
    EXPECT_FALSE(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(process.readAllStandardError().contains("xcb"));
}

// A German locale writes one and a half as "1,5"; the commands' output must
// not change with it.
TEST(Locale, GermanLocaleChangesNoByte)
{
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    QProcess localedef;
    // The locale is compiled into the temporary directory, so the system need not have a German
    // one installed. The localedef tool and its de_DE source are still required.
    localedef.start(QStringLiteral("localedef"),
                    {"-i", "de_DE", "-f", "UTF-8", locales.filePath("de_DE.UTF-8")});
    ASSERT_TRUE(localedef.waitForFinished(60000));
    ASSERT_EQ(localedef.exitCode(), 0) << localedef.readAllStandardError().toStdString();
    QProcessEnvironment german = headless();
    // LOCPATH makes the C library look for locales in that directory, and LC_ALL overrides every
    // other locale variable the user may have set.
    german.insert(QStringLiteral("LOCPATH"), locales.path());
    german.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    german.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));

    // A locale that cannot be loaded is silently replaced by the default. Both runs would then
    // agree for the wrong reason, so the decimal comma is confirmed first with a separate tool.
    QProcess locale;
    locale.setProcessEnvironment(german);
    locale.start(QStringLiteral("locale"), {"-k", "decimal_point"});
    ASSERT_TRUE(locale.waitForFinished());
    ASSERT_EQ(locale.readAllStandardOutput().trimmed(), QByteArray("decimal_point=\",\""))
        << "the locale is not in effect";

    for (const QStringList& args :
         {QStringList{"figures", "--format", "csv"},
          QStringList{"measure", "--window", "Hamming", "--freq", "37", "--noise", "9", "--format",
                      "json"},
          QStringList{"measure", "--window", "Hamming", "--freq", "37"},
          QStringList{"export", "--window", "Hamming", "--freq", "37", "--csv", "-"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult plain = runCli(args);
        const CliResult inGerman = runCli(args, german);
        ASSERT_EQ(plain.exitCode, 0);
        EXPECT_EQ(inGerman.out, plain.out);
    }
}

// Reads a CSV cell without regard to the locale. An empty or unreadable cell stays NaN, which
// equals nothing, so it fails each comparison it is used in.
double field(const QByteArray& cell)
{
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(cell.data(), cell.data() + cell.size(), value);
    return value;
}

// The command's numbers are the study's, run here with the same settings.
TEST(Accuracy, CsvHoldsTheStudysNumbersExactly)
{
    // The space after the comma is deliberate input: the list must be accepted with it, and the
    // window column must show the name without it.
    const CliResult run = runCli({"accuracy", "--windows", "Hamming, kaiser:8.6", "--noise", "30",
                                  "--freq", "37", "--draws", "40", "--seed", "11"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << "no progress bar when standard error is no terminal";

    StudySettings settings;
    settings.noise = 30;
    settings.harmonic = 37;
    settings.windows = {fourier::parseWindowSpec("Hamming"),
                        fourier::parseWindowSpec("kaiser:8.6")};
    settings.draws = 40;
    settings.seed = 11;
    // Same settings and same seed, so the study draws the same noise and its results can be
    // compared for equality, without a tolerance.
    AccuracyStudy study(settings);
    const StudyResult& result = study.run();

    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    const QList<QByteArray> header = lines[0].split(',');
    // Columns are found by name, so adding one does not upset this test. The name must be in the
    // header, as indexOf() gives -1 otherwise, which is no valid index.
    const auto column = [&](const char* name) { return int(header.indexOf(QByteArray(name))); };
    std::size_t row = 1;
    for (const WindowAccuracy& window : result.windows) {
        for (const ComponentAccuracy& c : window.components) {
            ASSERT_LT(row, std::size_t(lines.size()));
            const QList<QByteArray> cells = lines[qsizetype(row++)].split(',');
            EXPECT_EQ(cells[column("window")],
                      QByteArray(window.name == "Hamming" ? "Hamming" : "kaiser:8.6"));
            EXPECT_EQ(field(cells[column("seed")]), 11);
            EXPECT_EQ(field(cells[column("freq_bias_lines")]), c.line.bias);
            EXPECT_EQ(field(cells[column("freq_rmse_lines")]), c.line.rmse);
            EXPECT_EQ(field(cells[column("amp_rmse_stderr_percent")]), c.amplitude.rmseError);
            // The study holds the bound as a variance and the CSV gives its square root, in the
            // same unit as the error: a bound of 0.0004 would appear as 0.02 lines.
            EXPECT_EQ(field(cells[column("freq_crb_lines")]), std::sqrt(c.line.bound));
        }
    }
    // Every line has been matched with a component, so the CSV has no extra rows at its end.
    EXPECT_EQ(row, std::size_t(lines.size()));
}

// Rows window by window, each window's estimators together, each the
// study's numbers to the bit.
TEST(Accuracy, EstimatorsAreRowsBesideTheWindows)
{
    const CliResult run =
        runCli({"accuracy", "--windows", "Hamming,hft95", "--estimators", "lobe-fit,ratio",
                "--noise", "30", "--freq", "37", "--draws", "20", "--seed", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    StudySettings settings;
    settings.noise = 30;
    settings.harmonic = 37;
    settings.windows = {fourier::parseWindowSpec("Hamming"), fourier::parseWindowSpec("hft95")};
    // lobe-fit is put before ratio, as on the command line, since the rows are expected in the
    // order given and not in a fixed one.
    settings.estimators = {EstimatorKind::lobeFit, EstimatorKind::ratio};
    settings.draws = 20;
    settings.seed = 5;
    AccuracyStudy study(settings);
    const StudyResult& result = study.run();
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    EXPECT_TRUE(lines[0].startsWith("window,estimator,noise,"));
    // A header, then two windows times two estimators times three components: 13 lines.
    ASSERT_EQ(lines.size(), 1 + 2 * 2 * 3);
    // One entry for each window and estimator pair. The study's windows list is expected to have
    // the same four entries, in this order, so its index w picks the pair.
    const char* expected[] = {"Hamming,lobe-fit", "Hamming,ratio", "hft95,lobe-fit", "hft95,ratio"};
    std::size_t row = 1;
    for (std::size_t w = 0; w < result.windows.size(); ++w)
        for (const ComponentAccuracy& c : result.windows[w].components) {
            const QList<QByteArray> cells = lines[qsizetype(row++)].split(',');
            EXPECT_EQ(cells[0] + "," + cells[1], QByteArray(expected[w]));
            EXPECT_EQ(field(cells[7]), c.line.rmse) << lines[qsizetype(row - 1)].toStdString();
        }
}

TEST(Accuracy, SweepGivesEveryLevelItsRowsAndNoNoiseNoEfficiency)
{
    const CliResult run =
        runCli({"accuracy", "--windows", "Blackman", "--freq", "37", "--noise-levels", "0:20:10",
                "--draws", "20", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonDocument doc = QJsonDocument::fromJson(run.out);
    EXPECT_EQ(doc["settings"]["noise_levels"].toString(), QStringLiteral("0:20:10"));
    const QJsonArray rows = doc["rows"].toArray();
    // 0:20:10 includes both ends, so the levels are 0, 10 and 20, with three components each.
    ASSERT_EQ(rows.size(), 3 * 3);
    for (int r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        // Integer division gives the level: rows 0 to 2 have noise 0, rows 3 to 5 have 10, and
        // rows 6 to 8 have 20.
        EXPECT_EQ(rows[r]["noise"].toDouble(), 10.0 * (r / 3));
        // Without noise the bound is 0 and the efficiency does not exist.
        EXPECT_EQ(rows[r]["freq_efficiency"].isNull(), r < 3);
        EXPECT_EQ(rows[r]["freq_crb_lines"].toDouble() == 0, r < 3);
    }
}

// Whether the process has a handler of its own for SIGINT (the SigCgt mask
// of its status in /proc).
bool catchesInterrupt(qint64 pid)
{
    // Works only where /proc has the Linux layout. A process that has already gone cannot be
    // opened and counts as not catching the signal, so the waiting test runs into its time limit
    // instead of signalling it.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The mask is hexadecimal with signal n at bit n - 1. SIGINT is 2, so a mask ending in 2
        // gives 1 after the shift by one.
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGINT - 1)) & 1;
    }
    return false;
}

// Ctrl+C stops a study at once: status 130 and not a line of output.
TEST(Accuracy, InterruptStopsCleanlyWithNoOutput)
{
    QProcess process;
    process.setProcessEnvironment(headless());
    // 100000 draws is the most the command accepts, which keeps the study busy long enough for the
    // signal to arrive while it runs.
    process.start(QStringLiteral(FFTBENCH_EXE),
                  {"accuracy", "--draws", "100000", "--noise", "40", "--freq", "30"});
    ASSERT_TRUE(process.waitForStarted());
    // The command notes Ctrl+C once the study is under way; until then the
    // signal would end it as any program. Wait for that state, not a time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return catchesInterrupt(process.processId()); }, 30000));
    ::kill(pid_t(process.processId()), SIGINT);
    // Much shorter than the time limit elsewhere: a program that first finished its study would be
    // likely to miss it.
    ASSERT_TRUE(process.waitForFinished(10000));
    // The process must end by its own exit and not be killed by the signal. 130 is the shell's
    // convention for an interrupt, 128 plus signal number 2.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

} // namespace
