// Taking results away from the main window: the charts' pictures and data
// through their menus and Ctrl+C, the suggested file names, and safe saving.
// None of it may run a cycle or draw noise.
#include "tests/frmfft/formfixture.h"
#include "tests/support/modalwatcher.h"
#include "tests/support/namedcase.h"

#include "benchcore/spectypes.h"
#include "benchcore/testsignal.h"
#include "frmfft/dataexport.h"
#include "frmfft/exportactions.h"

#include "rchart/chartexport.h"
#include "rchart/chartmenu.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <bit>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <locale>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using testsupport::PrintTo;

// What the scripted dialogs were asked and what they answer.
struct DialogLog
{
    // The path the next save dialog returns. Left at its default it plays a user who cancels.
    QString answer;
    QStringList suggestions;
    QStringList filters;
    QStringList errors;
};

// Answers at once instead of opening a window. The object itself is handed to the form, so the log
// is shared and the test can still read it afterwards.
class ScriptedDialogs : public ExportDialogs
{
public:
    explicit ScriptedDialogs(std::shared_ptr<DialogLog> log) : m_log(std::move(log)) {}

    QString saveFileName(QWidget*, const QString&, const QString& suggestion,
                         const QString& filter) override
    {
        m_log->suggestions << suggestion;
        m_log->filters << filter;
        return m_log->answer;
    }

    void showError(QWidget*, const QString&, const QString& text) override
    {
        m_log->errors << text;
    }

private:
    std::shared_ptr<DialogLog> m_log;
};

// An unreadable file and an empty one both give an empty array, so a test that needs the file has
// to compare its content.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage rgb32(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// Keeps empty fields: "a,,b" gives three parts and an empty text gives one empty part. The CSV
// tests need this, as an empty line field has to keep its column.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Rows of a CSV text that ends in LF, each split into its fields.
std::vector<std::vector<std::string>> rowsOf(const std::string& csv)
{
    // A function with a return value cannot use ASSERT, so a malformed text is recorded here and
    // the rows are still handed back.
    EXPECT_FALSE(csv.empty());
    EXPECT_EQ(csv.back(), '\n');
    EXPECT_EQ(csv.find('\r'), std::string::npos);
    std::vector<std::vector<std::string>> rows;
    // The closing LF is cut off first; splitting with it would add an empty row at the end.
    for (const std::string& line : split(csv.substr(0, csv.size() - 1), '\n'))
        rows.push_back(split(line, ','));
    return rows;
}

template <typename T> T parsed(const std::string& field)
{
    T value{};
    // from_chars takes no notice of the locale and must consume the whole field, so trailing
    // characters or a decimal comma count as errors.
    const auto r = std::from_chars(field.data(), field.data() + field.size(), value);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == field.data() + field.size()) << field;
    return value;
}

// Lets doubles be compared exactly, including the sign of zero.
std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

std::vector<ChartItem> drawnPoints(const TRChart& chart)
{
    std::vector<ChartItem> points;
    // Only drawn points have a row in the CSV. The pen move that starts a curve is left out.
    for (const ChartItem& item : chart.Items())
        if (item.kind == ChartItem::LineTo)
            points.push_back(item);
    return points;
}

class ExportTest : public FormFixture
{
protected:
    // The base class comes first because the form is needed from here on. The dialogs are replaced
    // before any export can open a real one and block the test.
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        form().exportActions().setDialogs(std::make_unique<ScriptedDialogs>(log));
        // An export never holds the cursor read-out, while grab() does whenever
        // a chart still sees the pointer; without it both show the chart alone.
        form().RChart1->SetCursorReadout(false);
        form().RChart2->SetCursorReadout(false);
    }

    ExportActions& exporter() { return form().exportActions(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    void chooseType(int t) { QTest::mouseClick(form().RGSpecType->button(t), Qt::LeftButton); }

    // Chooses a noisy signal with a harmonic, so no two cycles draw alike.
    void noisySignal()
    {
        // Positions 40 and 70 stand for a noise of 60 and a frequency of 30.
        placeSlider(form().ScrollBar1, 40);
        placeSlider(form().SBFreq1, 70);
    }

    // Made together with the fixture, before SetUp, so it is ready to be shared with the scripted
    // dialogs.
    std::shared_ptr<DialogLog> log = std::make_shared<DialogLog>();
    QTemporaryDir dir;
};

// CSV through the menu into a file, read back bit for bit.
struct RoundTripCase
{
    const char* name;
    bool spectrum;
    int type;
};

class CsvRoundTrip : public ExportTest, public testing::WithParamInterface<RoundTripCase>
{
};

// Starts from the menu action, so dialog, writer and file are all passed through. Each number is
// read back and compared with the point on the chart by its bits, which a shortened decimal form
// would fail.
TEST_P(CsvRoundTrip, FileHoldsTheDrawnItemsBitExact)
{
    const RoundTripCase& c = GetParam();
    noisySignal();
    chooseType(c.type);
    // The set-up ran cycles of its own; after this the export has to account for none.
    cycles();
    TRChart* chart = c.spectrum ? form().RChart2 : form().RChart1;
    log->answer = path(QStringLiteral("data.csv"));
    chart->contextMenu()->exportDataAction()->trigger();
    ASSERT_TRUE(log->errors.isEmpty()) << log->errors.join('\n').toStdString();
    const auto rows = rowsOf(contents(log->answer).toStdString());
    const std::vector<ChartItem> points = drawnPoints(*chart);
    // One header row comes before the points, which is why point i stands in row i + 1.
    ASSERT_EQ(rows.size(), points.size() + 1);
    EXPECT_EQ(points.size(), c.spectrum ? 1024u : 2048u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::vector<std::string>& row = rows[i + 1];
        ASSERT_EQ(row.size(), c.spectrum ? 3u : 2u) << "row " << i + 1;
        // The last two columns are x and y in both layouts. The spectrum has the line number in
        // front, so x is at index 1 there and at 0 for the input.
        const std::size_t v = row.size() - 1;
        EXPECT_EQ(bits(parsed<double>(row[v - 1])), bits(points[i].x)) << "row " << i + 1;
        EXPECT_EQ(bits(parsed<double>(row[v])), bits(points[i].y)) << "row " << i + 1;
        if (c.spectrum) {
            const int line = parsed<int>(row[0]);
            EXPECT_EQ(line, int(i) + 1);
            // The line number written must lead back to exactly the x that was drawn, not merely
            // to one close by.
            EXPECT_EQ(bits(form().FFT1->LineFrequency(line, testsignal::kSamplingInterval)),
                      bits(points[i].x));
        }
    }
    EXPECT_EQ(cycles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Charts, CsvRoundTrip,
                         testing::Values(RoundTripCase{"Input", false, 0},
                                         RoundTripCase{"Magnitude", true, 0},
                                         RoundTripCase{"PowerSpectrum", true, 1},
                                         RoundTripCase{"SineTerms", true, 4}),
                         testsupport::CaseName());

TEST_F(ExportTest, InputHeaderNamesSampleAndValue)
{
    EXPECT_EQ(rowsOf(exporter().csv(*form().RChart1)).front(),
              (std::vector<std::string>{"sample", "value"}));
}

struct HeaderCase
{
    int type;
    const char* quantity;
};

std::ostream& operator<<(std::ostream& os, const HeaderCase& c)
{
    return os << c.quantity;
}

class SpectrumHeader : public ExportTest, public testing::WithParamInterface<HeaderCase>
{
};

TEST_P(SpectrumHeader, ThirdColumnIsTheSelectedQuantity)
{
    const HeaderCase& c = GetParam();
    // Type 0 is already selected when the form opens. Going over type 3 makes the next click a
    // real change.
    if (c.type == 0)
        chooseType(3);
    chooseType(c.type);
    EXPECT_EQ(rowsOf(exporter().csv(*form().RChart2)).front(),
              (std::vector<std::string>{"line", "frequency_hz", c.quantity}));
    // The header and the suggested file name have to use the same word for the quantity.
    EXPECT_TRUE(exporter()
                    .suggestedName(*form().RChart2, QStringLiteral("csv"))
                    .startsWith(QStringLiteral("spectrum-%1-").arg(c.quantity)));
}

INSTANTIATE_TEST_SUITE_P(EveryType, SpectrumHeader,
                         testing::Values(HeaderCase{0, "magnitude"},
                                         HeaderCase{1, "power_spectrum"},
                                         HeaderCase{2, "phase_angle"},
                                         HeaderCase{3, "cosine_terms"}, HeaderCase{4, "sine_terms"},
                                         HeaderCase{5, "real_spec"}, HeaderCase{6, "imag_spec"}),
                         [](const testing::TestParamInfo<HeaderCase>& row) {
                             // The quantities consist of letters and underscores, which test names
                             // allow.
                             return std::string(row.param.quantity);
                         });

// Without a selected type there is no quantity to name, so both the column and the file name fall
// back to "value".
TEST_F(ExportTest, NoTypeSelectedNamesAPlainValueColumn)
{
    form().RGSpecType->SetItemIndex(-1);
    EXPECT_EQ(rowsOf(exporter().csv(*form().RChart2)).front(),
              (std::vector<std::string>{"line", "frequency_hz", "value"}));
    EXPECT_TRUE(exporter()
                    .suggestedName(*form().RChart2, QStringLiteral("csv"))
                    .startsWith(QStringLiteral("spectrum-value-")));
}

TEST(SpectrumCsv, LineFieldIsEmptyWhereNoLineLies)
{
    TFastFourier fft;
    fft.SetSpectrumSize(2048);
    const double line3 = fft.LineFrequency(3, testsignal::kSamplingInterval);
    const std::vector<ChartItem> items{{line3, 0, clRed, ChartItem::MoveTo},
                                       {line3, 1.5, clRed, ChartItem::LineTo},
                                       {std::nextafter(line3, 0.0), 2, clRed, ChartItem::LineTo},
                                       {-line3, 3, clRed, ChartItem::LineTo},
                                       {std::nan(""), 4, clRed, ChartItem::LineTo},
                                       {1e300, 5, clRed, ChartItem::LineTo}};
    const auto rows =
        rowsOf(dataexport::spectrumCsv(items, "magnitude", fft, testsignal::kSamplingInterval));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1][0], "3");
    for (std::size_t i = 2; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][0], "") << "row " << i;
    // Row 4 belongs to the NaN item: its line field is empty, but x is still written.
    EXPECT_EQ(rows[4][1], "nan");
}

// A numeric punctuation with a decimal comma, whatever locales the system has.
class CommaDecimal : public std::numpunct<char>
{
protected:
    char do_decimal_point() const override { return ','; }
};

// Puts the whole process under a decimal comma in three places: Qt's default locale, the C++
// global locale and the C numeric locale. Each is process-wide and has to be put back for the
// tests that follow.
class GermanLocale : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The locale takes over the facet and deletes it, so the new needs no matching delete. The
        // call returns the previous global locale, kept for TearDown.
        m_global = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
        // A null name only asks for the current setting. It is copied into a string because a
        // later setlocale call may overwrite the buffer it points to.
        m_cLocale = std::setlocale(LC_NUMERIC, nullptr);
        // Takes the first of these locales that is installed. If there is none, the C locale stays
        // as it is and the other two still write a comma.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (std::setlocale(LC_NUMERIC, name))
                break;
    }

    void TearDown() override
    {
        std::setlocale(LC_NUMERIC, m_cLocale.c_str());
        std::locale::global(m_global);
        QLocale::setDefault(QLocale::c());
        ExportTest::TearDown();
    }

private:
    std::locale m_global;
    std::string m_cLocale;
};

TEST_F(GermanLocale, DecimalPointStaysAPoint)
{
    // The premise: the program's locales now write a decimal comma.
    std::ostringstream stream;
    stream << 0.5;
    // If the comma were not in force, the test would pass without testing anything, so it stops
    // here.
    ASSERT_EQ(stream.str(), "0,5");
    ASSERT_EQ(QLocale().toString(0.5), QStringLiteral("0,5"));
    noisySignal();
    const auto rows = rowsOf(exporter().csv(*form().RChart1));
    const std::vector<ChartItem> points = drawnPoints(*form().RChart1);
    ASSERT_EQ(rows.size(), points.size() + 1);
    // Counts the fields with a decimal point. If all values happened to be whole numbers, no
    // separator would be seen at all.
    int withPoint = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A decimal comma would also split a value in two and give a third field.
        ASSERT_EQ(rows[i + 1].size(), 2u) << "row " << i + 1;
        withPoint += rows[i + 1][1].find('.') != std::string::npos;
        EXPECT_EQ(bits(parsed<double>(rows[i + 1][1])), bits(points[i].y));
    }
    EXPECT_GT(withPoint, 1000);
}

// The sliders are given as positions and appear in the name as amounts: position 37 becomes
// noise63 and position 0 becomes freq100.
struct NameCase
{
    const char* name;
    int noisePosition;
    int freqPosition;
    int window;
    int type;
    bool spectrum;
    const char* suffix;
    const char* expected;
};

class SuggestedName : public ExportTest, public testing::WithParamInterface<NameCase>
{
};

TEST_P(SuggestedName, CarriesTypeWindowAndSignal)
{
    const NameCase& c = GetParam();
    placeSlider(form().ScrollBar1, c.noisePosition);
    placeSlider(form().SBFreq1, c.freqPosition);
    // Set on the engine itself, so the name has to come from the window the engine holds. This
    // also reaches the values for no window and for a user-defined one.
    form().FFT1->SetWeightingWindow(static_cast<TFastFourierWgtWin>(c.window));
    chooseType(c.type);
    TRChart& chart = c.spectrum ? *form().RChart2 : *form().RChart1;
    EXPECT_EQ(exporter().suggestedName(chart, QString::fromLatin1(c.suffix)),
              QString::fromLatin1(c.expected));
}

// The input's name leaves out type and window, which affect only the spectrum. Window 255 is
// written as "none".
INSTANTIATE_TEST_SUITE_P(
    Table, SuggestedName,
    testing::Values(NameCase{"Hamming", 100, 50, 4, 0, true, "csv",
                             "spectrum-magnitude-hamming-noise0-freq50.csv"},
                    NameCase{"BlackmanHarris", 0, 100, 6, 1, true, "png",
                             "spectrum-power_spectrum-blackman-harris-noise100-freq0.png"},
                    NameCase{"NoWindow", 37, 0, 255, 6, true, "svg",
                             "spectrum-imag_spec-none-noise63-freq100.svg"},
                    NameCase{"UserDefined", 90, 99, 8, 2, true, "csv",
                             "spectrum-phase_angle-user-defined-noise10-freq1.csv"},
                    NameCase{"Input", 100, 50, 4, 0, false, "csv", "input-noise0-freq50.csv"}),
    testsupport::CaseName());

TEST_F(ExportTest, DialogStartsInDocumentsThenInTheLastFolderChosen)
{
    // The location can be empty on a system that defines none; the home folder is the expected
    // fallback.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    // No answer is set yet, so this dialog is cancelled, but the suggestion it was given is
    // already in the log.
    exporter().exportData(*form().RChart2);
    ASSERT_EQ(log->suggestions.size(), 1);
    EXPECT_EQ(QFileInfo(log->suggestions[0]).absolutePath(), QDir(documents).absolutePath());
    EXPECT_EQ(QFileInfo(log->suggestions[0]).fileName(),
              exporter().suggestedName(*form().RChart2, QStringLiteral("csv")));
    log->answer = path(QStringLiteral("chosen.csv"));
    exporter().exportData(*form().RChart2);
    // The folder is shared by both charts and both kinds of export: chosen for the spectrum's
    // data, it is offered for the input's picture. Entry 1 of the log was made before the choice,
    // so entry 2 is the one to check.
    exporter().saveImage(*form().RChart1);
    ASSERT_EQ(log->suggestions.size(), 3);
    EXPECT_EQ(QFileInfo(log->suggestions[2]).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_TRUE(log->suggestions[2].endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(log->filters[2].contains(QStringLiteral("*.svg")));
}

TEST_F(ExportTest, CancelledDialogWritesNothing)
{
    exporter().exportData(*form().RChart2);
    exporter().saveImage(*form().RChart2);
    EXPECT_EQ(log->suggestions.size(), 2);
    EXPECT_TRUE(log->errors.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The grab happens after the save. No cycle lies between, so both pictures show the same curve.
TEST_F(ExportTest, PngFileIsTheChartsOwnRendering)
{
    noisySignal();
    log->answer = path(QStringLiteral("spectrum.png"));
    form().RChart2->contextMenu()->saveImageAction()->trigger();
    ASSERT_TRUE(log->errors.isEmpty()) << log->errors.join('\n').toStdString();
    QImage saved;
    ASSERT_TRUE(saved.load(log->answer, "PNG"));
    const QImage shown = rgb32(form().RChart2->grab().toImage());
    EXPECT_EQ(rgb32(saved), shown);
    EXPECT_EQ(cycles(), 0);
}

TEST_F(ExportTest, SvgNameWritesAVectorPictureWithOneCurve)
{
    // The extension alone picks the format, whether it is written in lower or upper case.
    for (const char* name : {"spectrum.svg", "SPECTRUM.SVG"}) {
        log->answer = path(QString::fromLatin1(name));
        form().RChart2->contextMenu()->saveImageAction()->trigger();
        const QByteArray svg = contents(log->answer);
        EXPECT_TRUE(QSvgRenderer(svg).isValid()) << name;
        // The curve's red stroke appears once, so the curve is one path and not a separate element
        // for each line.
        EXPECT_EQ(svg.count("stroke=\"#ff0000\""), 1) << name;
        // The caption of the new form ends in a space, so only its visible part is searched for.
        EXPECT_TRUE(svg.contains(form().RChart2->Caption().trimmed().toUtf8())) << name;
    }
    EXPECT_TRUE(log->errors.isEmpty()) << log->errors.join('\n').toStdString();
}

// Failures: each leaves what was there as it was, no partial file, and a
// message naming the path.
struct FailureCase
{
    const char* name;
    bool image;
    // Prepares the target inside dir and returns its path.
    QString (*prepare)(const QString& dir);
};

// Leaves a file with known content in the folder and returns its path. The file is closed when the
// function returns, so the content is on disk before the caller looks.
QString existingFile(const QString& dir)
{
    const QString target = dir + QStringLiteral("/old.dat");
    QFile file(target);
    file.open(QIODevice::WriteOnly);
    file.write("old contents\n");
    return target;
}

// The target is an existing folder, which cannot be replaced by a file. The old file is created as
// well, since the later check expects to find it.
QString directoryAsName(const QString& dir)
{
    existingFile(dir);
    QDir(dir).mkdir(QStringLiteral("folder"));
    return dir + QStringLiteral("/folder");
}

// The folder in the returned path is never created, so saving must fail without creating it.
QString missingFolder(const QString& dir)
{
    existingFile(dir);
    return dir + QStringLiteral("/missing/out.dat");
}

// Stands in for a full disk: writes beyond 1 KiB fail with EFBIG.
struct FileSizeLimit
{
    // By default SIGXFSZ ends the process, so it is ignored before the limit drops; a write that
    // is too long then returns an error. Only the soft limit changes, which is why it can be
    // raised again later.
    FileSizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first, then the handler, so no write can meet the low limit with the
    // default action in place. The limit covers the whole process, so an object should live no
    // longer than the export it tests.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }
    rlimit saved{};
    sighandler_t previous;
};

// Hidden entries are included so that a forgotten temporary file shows up, and sizes so that a
// shortened or emptied file does.
QStringList listing(const QString& dir)
{
    QStringList entries;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                         QDir::Hidden | QDir::System))
        entries << info.fileName() + QLatin1Char(' ') + QString::number(info.size());
    return entries;
}

class SaveFailureBase : public ExportTest
{
protected:
    void runExport(bool image)
    {
        TRChart& chart = *form().RChart2;
        if (image)
            chart.contextMenu()->saveImageAction()->trigger();
        else
            chart.contextMenu()->exportDataAction()->trigger();
    }

    // The error's first line must name the target and the text after the first line break must
    // give a reason. The count is asserted before errors[0] is read.
    void expectUntouched(const QStringList& before, const QString& target)
    {
        EXPECT_EQ(listing(dir.path()), before);
        EXPECT_EQ(contents(path(QStringLiteral("old.dat"))), QByteArray("old contents\n"));
        ASSERT_EQ(log->errors.size(), 1);
        EXPECT_TRUE(log->errors[0].contains(QDir::toNativeSeparators(target)))
            << log->errors[0].toStdString();
        const QString reason = log->errors[0].section(QLatin1Char('\n'), 1);
        EXPECT_FALSE(reason.trimmed().isEmpty()) << log->errors[0].toStdString();
        EXPECT_EQ(cycles(), 0);
    }
};

class SaveFailure : public SaveFailureBase, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(SaveFailure, LeavesTheTargetAsItWasAndSaysWhy)
{
    log->answer = GetParam().prepare(dir.path());
    // Taken after the target is prepared, so the prepared files belong to the expected state.
    const QStringList before = listing(dir.path());
    runExport(GetParam().image);
    expectUntouched(before, log->answer);
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveFailure,
                         testing::Values(FailureCase{"DataIntoDirectory", false, directoryAsName},
                                         FailureCase{"ImageIntoDirectory", true, directoryAsName},
                                         FailureCase{"DataIntoMissingFolder", false, missingFolder},
                                         FailureCase{"ImageIntoMissingFolder", true,
                                                     missingFolder}),
                         testsupport::CaseName());

// Failures while replacing an existing file, for data (true: image).
class ReplaceFailure : public SaveFailureBase, public testing::WithParamInterface<bool>
{
};

TEST_P(ReplaceFailure, DiskFullLeavesTheExistingFileAsItWas)
{
    log->answer = existingFile(dir.path());
    const QStringList before = listing(dir.path());
    {
        // The inner block lifts the limit before the checks run. Even the CSV's 1024 rows cannot
        // fit into 1024 bytes, so the write is certain to fail.
        const FileSizeLimit full;
        runExport(GetParam());
    }
    expectUntouched(before, log->answer);
}

TEST_P(ReplaceFailure, ReadOnlyFolderLeavesTheExistingFileAsItWas)
{
    // The super-user may write into a read-only folder, so the export would succeed and the test
    // would have no failure to look at.
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the super-user";
    log->answer = existingFile(dir.path());
    const QStringList before = listing(dir.path());
    // Without write permission no new file can appear in the folder, while old.dat itself stays
    // writable. Writing straight into the old file would therefore go through, and the comparison
    // would notice it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    runExport(GetParam());
    // Restored before the checks, which may leave the test early; the temporary folder also needs
    // it to be removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    expectUntouched(before, log->answer);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplaceFailure, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "Image" : "Data");
                         });

// Ctrl+C copies a picture of the chart under the pointer.
struct CopyCase
{
    const char* name;
    // Where the pointer rests: 1 or 2 for a chart, 0 for the sliders.
    int under;
    int copied;
};

class CopyShortcut : public ExportTest, public testing::WithParamInterface<CopyCase>
{
};

// The key goes to a slider in all three cases, so the pointer's position alone decides which chart
// is copied. Over neither chart, the spectrum is taken.
TEST_P(CopyShortcut, CopiesTheChartUnderThePointer)
{
    const CopyCase& c = GetParam();
    noisySignal();
    // The order matches the numbers in CopyCase, with the slider at 0 standing for "no chart".
    QWidget* const places[] = {form().ScrollBar1, form().RChart1, form().RChart2};
    QWidget* under = places[c.under];
    QCursor::setPos(under->mapToGlobal(under->rect().center()));
    // Emptied so that a picture left by an earlier case cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(form().ScrollBar1, Qt::Key_C, Qt::ControlModifier);
    TRChart* expected = c.copied == 1 ? form().RChart1 : form().RChart2;
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(rgb32(copied), rgb32(expected->grab().toImage()));
    EXPECT_EQ(cycles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pointer, CopyShortcut,
                         testing::Values(CopyCase{"OverInput", 1, 1},
                                         CopyCase{"OverSpectrum", 2, 2},
                                         CopyCase{"OverNeither", 0, 2}),
                         testsupport::CaseName());

// The pointer rests on a chart, but the list has the focus, and its own copy command must win over
// the window's shortcut. The clipboard then holds text and no picture.
TEST_F(ExportTest, CtrlCInTheWindowListCopiesItsText)
{
    QCursor::setPos(form().RChart1->mapToGlobal(QPoint(100, 100)));
    form().CBoxWind->setFocus();
    QTest::keyClick(form().CBoxWind, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(form().CBoxWind, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("None"));
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_EQ(cycles(), 0);
}

TEST_F(ExportTest, MenuByMouseAndKeyboardRunsNoCycle)
{
    noisySignal();
    // The generator's state is a second witness beside the cycle count: a single number drawn
    // anywhere would change it.
    const std::uint32_t state = RandomState;
    const std::vector<ChartItem> before = drawnPoints(*form().RChart1);
    log->answer = path(QStringLiteral("out.csv"));
    for (TRChart* chart : {form().RChart1, form().RChart2}) {
        // Sent to the window and not to the chart, because Qt makes the context menu event from a
        // right click when the window receives it. The position has to be mapped to the form for
        // that reason.
        QTest::mouseClick(form().windowHandle(), Qt::RightButton, Qt::NoModifier,
                          chart->mapTo(&form(), QPoint(200, 100)));
        ChartMenu* menu = chart->contextMenu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        // Can be asked only once the menu is shown and laid out.
        const QRect entry = menu->actionGeometry(menu->exportDataAction());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, entry.center());
        EXPECT_FALSE(menu->isVisible());
        // A left click gives the chart the focus, without which the Menu key would not belong to
        // it.
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
        ASSERT_TRUE(chart->hasFocus());
        QTest::keyClick(chart, Qt::Key_Menu);
        ASSERT_TRUE(menu->isVisible());
        // One Down and Return trigger an entry other than the data export: only the two mouse
        // clicks ask for a file name, and the clipboard holds a picture at the end.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_FALSE(menu->isVisible());
    }
    EXPECT_EQ(log->suggestions.size(), 2);
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_EQ(RandomState, state);
    EXPECT_EQ(cycles(), 0);
    const std::vector<ChartItem> after = drawnPoints(*form().RChart1);
    ASSERT_EQ(after.size(), before.size());
    // Besides the counts, the drawn input must be the same bit for bit.
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(bits(after[i].y), bits(before[i].y)) << i;
}

// Qt's own dialogs, driven as a user would: each step waits for the state
// the dialog has reached, never for a time.
class RealDialogs : public FormFixture
{
protected:
    // Both name and type are checked, because the steps that follow cast the window without asking
    // again.
    static bool isExportDialog(QWidget* modal)
    {
        return modal->objectName() == QStringLiteral("ExportFileDialog") &&
               qobject_cast<QFileDialog*>(modal);
    }

    // The field is an inner part of Qt's own dialog and is found by its object name. The result is
    // null when the dialog has no such field.
    static QLineEdit* fileNameEdit(QWidget* modal)
    {
        return modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    }

    // Types target into the focused name field once the dialog is up and
    // active, then accepts once the dialog itself says it would save there:
    // QFileDialog::selectFile leaves a focused name field alone, an unfocused
    // one keeps a matching file selected beside the typed name, and an accept
    // before the name has arrived saves to the suggestion.
    void chooseFile(const QString& target)
    {
        // Only queues the steps. It has to be called before the export opens the dialog, since
        // that call returns only after the dialog has closed.
        watcher.then(
            QStringLiteral("active export file dialog"),
            [](QWidget* modal) {
                return isExportDialog(modal) && modal->isActiveWindow() && fileNameEdit(modal);
            },
            [this, target](QWidget* modal) {
                auto* dialog = static_cast<QFileDialog*>(modal);
                nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
                // Remembers the suggestion before the typed name replaces it; value(0) gives an
                // empty string when nothing is selected.
                suggested = dialog->selectedFiles().value(0);
                fileNameEdit(modal)->setFocus();
                fileNameEdit(modal)->setText(target);
            });
        watcher.then(
            QStringLiteral("file dialog selecting ") + target,
            [target](QWidget* modal) {
                return isExportDialog(modal) &&
                       static_cast<QFileDialog*>(modal)->selectedFiles() == QStringList(target);
            },
            // QFileDialog::accept is protected; through QDialog it is the same.
            [](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    }

    // Every modal window closed and nothing left over or unexpected.
    void expectDialogsDone()
    {
        // Waits for the queued steps first. A window that is still closing gets time to do so
        // before the problems are read.
        EXPECT_TRUE(watcher.waitForSteps()) << watcher.report().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_TRUE(watcher.problems().isEmpty()) << watcher.report().toStdString();
    }

    QTemporaryDir dir;
    ModalWatcher watcher;
    QString suggested;
    bool nonNative = false;
};

// The one successful save through a real dialog. Both sliders still stand at 100, so the suggested
// name has noise0 and freq0.
TEST_F(RealDialogs, FileDialogSavesWhereTheUserSays)
{
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("picked.csv"));
    chooseFile(target);
    form().exportActions().exportData(*form().RChart1);
    expectDialogsDone();
    EXPECT_TRUE(nonNative);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/input-noise0-freq0.csv")))
        << suggested.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }));
    // No cycle has run since the export, so asking for the CSV again must give exactly the text in
    // the file.
    EXPECT_EQ(contents(target).toStdString(), form().exportActions().csv(*form().RChart1));
    EXPECT_EQ(cycles(), 0);
}

// Three steps are queued before the export starts: two for the file dialog and one for the error
// box that follows it.
TEST_F(RealDialogs, MessageBoxNamesTheFailedPath)
{
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("full.csv"));
    QString message;
    chooseFile(target);
    watcher.then(
        QStringLiteral("export error box"),
        [](QWidget* modal) {
            return modal->objectName() == QStringLiteral("ExportErrorBox") &&
                   qobject_cast<QMessageBox*>(modal);
        },
        [&message](QWidget* modal) {
            auto* box = static_cast<QMessageBox*>(modal);
            // The text is copied before the box is closed, because the box may not exist
            // afterwards. message belongs to the test, which waits for all steps before it ends.
            message = box->text();
            box->accept();
        });
    {
        // The limit holds while both windows are open and ends with this block, before the results
        // are checked.
        const FileSizeLimit full;
        form().exportActions().exportData(*form().RChart2);
    }
    expectDialogsDone();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(target))) << message.toStdString();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(cycles(), 0);
}

} // namespace
