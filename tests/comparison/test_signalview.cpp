// The signal view of a recording on real widgets: a file's tones and
// averages as the controls set them, bad files and settings told without
// changing what is shown, and the ways a user opens it from the main window
// (a file dropped on it, the charts' "Open Recording…", Ctrl+O); and of a
// synthetic signal, typed as a tone list with its noise and quantiser.
#include "signalview/recordingopener.h"
#include "signalview/signalview.h"

#include "converter/dynamicfigures.h"
#include "fourier/windowspec.h"
#include "rchart/chartmenu.h"
#include "rchart/rchart.h"
#include "sources/recordingspectrum.h"
#include "sources/spectrumaverage.h"
#include "tests/comparison/comparefixture.h"
#include "tests/support/modalwatcher.h"
#include "tests/support/namedcase.h"
#include "tests/support/soundfilewriter.h"
#include "widgetkit/exportdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using testsupport::PrintTo;

// Errors written down instead of shown.
class NotedDialogs : public ExportDialogs
{
public:
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    void showError(QWidget*, const QString& title, const QString& text) override
    {
        titles << title;
        errors << text;
    }
    QStringList titles;
    QStringList errors;
};

// Two seconds at 48 kHz: a tone of 0.5 at 1000.3 Hz and one of 0.001 at
// 3000 Hz, as floats.
QString toneFile(const QTemporaryDir& dir, const char* name = "tones.wav", int frames = 96000)
{
    const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
    std::vector<double> values;
    const double pi = std::numbers::pi;
    for (int k = 0; k < frames; ++k)
        values.push_back(0.5 * std::cos(2 * pi * 1000.3 * k / 48000) +
                         0.001 * std::cos(2 * pi * 3000 * k / 48000));
    testsupport::writeSoundFile(path, values);
    return path;
}

// frames (one second by default) at 48 kHz, as floats, of value(k).
QString floatFile(const QTemporaryDir& dir, const char* name,
                  const std::function<double(int)>& value, int frames = 48000)
{
    const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
    std::vector<double> values;
    for (int k = 0; k < frames; ++k)
        values.push_back(value(k));
    testsupport::writeSoundFile(path, values);
    return path;
}

// A sine of 1000.3 Hz one step below full scale through an ideal 12-bit
// quantiser: its ENOB is 12 within a few thousandths of a bit.
double twelveBitSine(int k)
{
    const double step = 1.0 / 2048;
    return step * std::round(2047.0 * std::cos(2 * std::numbers::pi * 1000.3 * k / 48000 + 0.3));
}

template <typename T> T* child(QWidget& view, const char* name)
{
    return view.findChild<T*>(QString::fromLatin1(name));
}

TEST(SignalView, ShowsTheTonesOfAFileAndItsAverages)
{
    const QTemporaryDir dir;
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    view.show();
    ASSERT_TRUE(view.openFile(toneFile(dir)));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    ASSERT_EQ(view.tones().size(), 2u);
    EXPECT_NEAR(view.tones()[0].frequencyHz, 1000.3, 0.01);
    EXPECT_NEAR(view.tones()[0].levelDbfs, 20 * std::log10(0.5), 0.01);
    EXPECT_NEAR(view.tones()[1].levelDbfs, -60, 0.2);
    auto* table = child<QTableWidget>(view, "TonesTable");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QString::number(view.tones()[0].frequencyHz, 'f', 3));
    EXPECT_EQ(table->item(0, 1)->text(), QString::number(view.tones()[0].levelDbfs, 'f', 2));
    EXPECT_TRUE(table->item(0, 1)->text().startsWith(QLatin1String("-6.0")));
    EXPECT_EQ(view.averages(), 1u);
    EXPECT_GT(child<TRChart>(view, "SpectrumChart")->Items().size(), 2048u);
    EXPECT_EQ(child<TRChart>(view, "WaveformChart")->Items().size(), 4096u);

    // Averaging the whole file at 50 %: (96000 - 4096) / 2048 + 1 segments.
    QTest::mouseClick(child<QCheckBox>(view, "AverageBox"), Qt::LeftButton);
    EXPECT_EQ(view.averages(), 45u);
    EXPECT_EQ(child<QLabel>(view, "AveragesLabel")->text(), "Averages: 45");
    EXPECT_EQ(view.tones().size(), 2u);

    // Another window: the rectangle's leakage hides the weak tone.
    child<QComboBox>(view, "WindowBox")->setCurrentText(QStringLiteral("Rectangle"));
    EXPECT_EQ(view.tones().size(), 1u);
    EXPECT_NEAR(view.tones()[0].frequencyHz, 1000.3, 0.05);
}

// The window fits a screen 1024 pixels wide with a recording or a synthetic
// signal shown: its controls wrap rather than set a wider minimum.
TEST(SignalView, FitsAScreenOf1024PixelsWithEitherSource)
{
    const QTemporaryDir dir;
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    view.show();
    ASSERT_TRUE(view.openFile(toneFile(dir)));
    QTest::mouseClick(child<QCheckBox>(view, "AverageBox"), Qt::LeftButton);
    EXPECT_LE(view.minimumSizeHint().width(), 1024);
    ASSERT_TRUE(view.newSynthetic());
    EXPECT_LE(view.minimumSizeHint().width(), 1024);
}

TEST(SignalView, ABadFileOrSettingIsToldAndChangesNothing)
{
    const QTemporaryDir dir;
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    const QString good = toneFile(dir, "good.wav", 20000);
    ASSERT_TRUE(view.openFile(good));
    const auto tones = view.tones();
    const QString text = QDir(dir.path()).filePath("bad.csv");
    std::ofstream(text.toStdString()) << "1\n2\nhello\n";
    const QString empty = QDir(dir.path()).filePath("empty.wav");
    std::ofstream(empty.toStdString()) << "";
    for (const QString& bad : {text, empty, QDir(dir.path()).filePath("missing.flac")}) {
        EXPECT_FALSE(view.openFile(bad));
        ASSERT_FALSE(dialogs.errors.isEmpty());
        EXPECT_TRUE(dialogs.errors.constLast().contains(bad))
            << dialogs.errors.constLast().toStdString();
        EXPECT_EQ(view.path(), good);
        EXPECT_EQ(view.tones().size(), tones.size());
    }
    // A segment longer than the file.
    const int errors = int(dialogs.errors.size());
    child<QComboBox>(view, "SizeBox")->setCurrentText(QStringLiteral("32768"));
    EXPECT_EQ(dialogs.errors.size(), errors + 1);
    EXPECT_TRUE(dialogs.errors.constLast().contains(good));
    EXPECT_EQ(view.tones()[0].frequencyHz, tones[0].frequencyHz);
}

QString converterWindow()
{
    return QString::fromStdString(fourier::windowSpecText(defaultDynamicWindow()));
}

// The panel's cell of a figure (column 0: the spectrum's, 1: the sine fit's).
QString figureCell(SignalView& view, const char* name, int column = 0)
{
    auto* table = child<QTableWidget>(view, "FiguresTable");
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->verticalHeaderItem(row)->text() == QLatin1String(name))
            return table->item(row, column)->text();
    ADD_FAILURE() << "no row " << name;
    return {};
}

// What fftbench dynamic reads from path: the (averaged) spectrum of the
// same segments, put in PowerAt's scale, with the window's weights.
DynamicFigures commandFigures(const QString& path, const QString& window, int N,
                              const SegmentChoice& choice)
{
    auto recording = openRecording(path.toStdString(), {48000, false});
    SpectrumAverage average(fourier::parseWindowSpec(window.toStdString()), N,
                            recordingspectrum::transformFor(choice));
    EXPECT_TRUE(recordingspectrum::add(*recording, choice, average));
    const std::vector<double> magnitudes = average.magnitudes();
    std::vector<double> power;
    for (std::size_t k = 0; k < magnitudes.size(); ++k)
        power.push_back(magnitudes[k] * magnitudes[k] * N / (k == 0 ? 1.0 : 2.0));
    DynamicSettings settings;
    settings.sampleRate = recording->sampleRate();
    settings.fullScale = recording->fullScale();
    return DynamicAnalyzer(average.weights()).analyse(power, settings);
}

void expectSameFigures(const DynamicFigures& shown, const DynamicFigures& command)
{
    EXPECT_EQ(shown.failure, command.failure);
    EXPECT_EQ(shown.fundamentalHz, command.fundamentalHz);
    const auto same = [](const Figure& a, const Figure& b) {
        EXPECT_EQ(a.measured(), b.measured());
        EXPECT_EQ(a.value, b.value);
    };
    same(shown.snrDb, command.snrDb);
    same(shown.sinadDb, command.sinadDb);
    same(shown.thdDb, command.thdDb);
    same(shown.sfdrDb, command.sfdrDb);
    same(shown.sfdrHz, command.sfdrHz);
    same(shown.enobBits, command.enobBits);
    same(shown.noiseFloorDbfsPerLine, command.noiseFloorDbfsPerLine);
    same(shown.noiseFloorDbfsPerHz, command.noiseFloorDbfsPerHz);
    same(shown.fundamentalDbfs, command.fundamentalDbfs);
    same(shown.leakageDbc, command.leakageDbc);
    ASSERT_EQ(shown.harmonics.size(), command.harmonics.size());
    for (std::size_t h = 0; h < shown.harmonics.size(); ++h) {
        EXPECT_EQ(shown.harmonics[h].frequencyHz, command.harmonics[h].frequencyHz);
        same(shown.harmonics[h].levelDbc, command.harmonics[h].levelDbc);
    }
}

TEST(SignalView, ShowsTheConverterFiguresOfATwelveBitSineAsTheCommandReadsThem)
{
    const QTemporaryDir dir;
    const QString path = floatFile(dir, "twelve.wav", twelveBitSine, 96000);
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    view.show();
    child<QComboBox>(view, "WindowBox")->setCurrentText(converterWindow());
    child<QComboBox>(view, "SizeBox")->setCurrentText(QStringLiteral("16384"));
    ASSERT_TRUE(view.openFile(path));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();

    const DynamicFigures& f = view.figures();
    ASSERT_TRUE(f.failure.empty()) << f.failure;
    ASSERT_TRUE(f.enobBits.measured());
    EXPECT_NEAR(f.enobBits.value, 12, 0.05);
    EXPECT_NEAR(f.fundamentalHz, 1000.3, 0.01);
    EXPECT_EQ(figureCell(view, "ENOB (bits)"), QString::number(f.enobBits.value, 'g', 6));
    EXPECT_EQ(figureCell(view, "SNR (dB)"), QString::number(f.snrDb.value, 'g', 6));
    EXPECT_EQ(figureCell(view, "Fundamental (Hz)"), QString::number(f.fundamentalHz, 'g', 6));
    EXPECT_EQ(figureCell(view, "SFDR spur (Hz)"), QString::number(f.sfdrHz.value, 'g', 6));
    SegmentChoice one;
    expectSameFigures(f, commandFigures(path, converterWindow(), 16384, one));

    auto* harmonics = child<QTableWidget>(view, "HarmonicsTable");
    ASSERT_EQ(harmonics->rowCount(), int(f.harmonics.size()));
    ASSERT_EQ(harmonics->rowCount(), 5);
    EXPECT_EQ(harmonics->item(0, 0)->text(), "2");
    EXPECT_EQ(harmonics->item(0, 1)->text(), QString::number(f.harmonics[0].frequencyHz, 'g', 6));

    // The sine fit, by another road, agrees on the bits.
    ASSERT_TRUE(view.sineFit().failure.empty()) << view.sineFit().failure;
    EXPECT_NEAR(view.sineFit().enobBits.value, 12, 0.05);
    EXPECT_EQ(figureCell(view, "ENOB (bits)", 1),
              QString::number(view.sineFit().enobBits.value, 'g', 6));
    // Neither clipped nor read through another window: nothing to say.
    EXPECT_EQ(child<QLabel>(view, "FiguresNote")->text(), QString());

    // The average of the whole file, as the command averages it.
    QTest::mouseClick(child<QCheckBox>(view, "AverageBox"), Qt::LeftButton);
    SegmentChoice averaged;
    averaged.average = true;
    averaged.overlapPercent = 50;
    expectSameFigures(view.figures(), commandFigures(path, converterWindow(), 16384, averaged));
    EXPECT_NEAR(view.figures().enobBits.value, 12, 0.05);
}

TEST(SignalView, TheFiguresFollowTheWindowAndSayHowMuchAnotherLeaks)
{
    const QTemporaryDir dir;
    const QString path = floatFile(dir, "twelve.wav", twelveBitSine);
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    child<QComboBox>(view, "WindowBox")->setCurrentText(converterWindow());
    ASSERT_TRUE(view.openFile(path));
    const QString enob = figureCell(view, "ENOB (bits)");
    EXPECT_EQ(child<QLabel>(view, "FiguresNote")->text(), QString());

    // The rectangle leaks far past its narrow lobe: other figures, and a
    // note that says how much.
    child<QComboBox>(view, "WindowBox")->setCurrentText(QStringLiteral("Rectangle"));
    const DynamicFigures& f = view.figures();
    ASSERT_TRUE(f.leakageDbc.measured()) << f.leakageDbc.reason;
    EXPECT_NE(figureCell(view, "ENOB (bits)"), enob);
    EXPECT_EQ(figureCell(view, "Window leakage (dBc)"),
              QString::number(f.leakageDbc.value, 'g', 6));
    const QString note = child<QLabel>(view, "FiguresNote")->text();
    EXPECT_TRUE(note.contains(QStringLiteral("not the converter window"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QString::number(f.leakageDbc.value, 'g', 6))) << note.toStdString();
    SegmentChoice one;
    expectSameFigures(f, commandFigures(path, QStringLiteral("Rectangle"), 4096, one));
}

TEST(SignalView, SilenceShowsNotMeasurableWithItsReason)
{
    const QTemporaryDir dir;
    const QString path = floatFile(dir, "silence.wav", [](int) { return 0.0; });
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    ASSERT_TRUE(view.openFile(path));
    EXPECT_FALSE(view.figures().failure.empty());
    auto* table = child<QTableWidget>(view, "FiguresTable");
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* item = table->item(row, 0);
        EXPECT_EQ(item->text(), "not measurable") << row;
        EXPECT_FALSE(item->toolTip().isEmpty()) << row;
    }
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column) {
            const QString text = table->item(row, column)->text().toLower();
            EXPECT_FALSE(text.contains("nan") || text.contains("inf")) << text.toStdString();
        }
    EXPECT_EQ(child<QTableWidget>(view, "HarmonicsTable")->rowCount(), 0);
}

// A float32 file of a 1 kHz tone at 48 kHz: its rounding repeats every 48
// samples and so sits in the tone's harmonics, at -166 dBFS and below under
// the converter window, beneath the 2^-24 (-144.5 dBFS) that float32's
// rounding within full scale can make. The view lists the tone alone, and
// a folder opened in its place is named as one.
TEST(SignalView, AFloatFileListsItsToneNotItsFormatsRounding)
{
    const QTemporaryDir dir;
    const QString path = floatFile(
        dir, "coherent.wav", [](int k) { return 0.5 * std::sin(2 * std::numbers::pi * k / 48); });
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    ASSERT_TRUE(view.openFile(path));
    child<QComboBox>(view, "SizeBox")->setCurrentText(QStringLiteral("16384"));
    child<QComboBox>(view, "WindowBox")->setCurrentText(converterWindow());
    ASSERT_EQ(child<QComboBox>(view, "WindowBox")->currentText(), converterWindow());
    ASSERT_EQ(view.tones().size(), 1u);
    EXPECT_NEAR(view.tones()[0].frequencyHz, 1000, 1e-6);
    EXPECT_EQ(child<QTableWidget>(view, "TonesTable")->rowCount(), 1);

    EXPECT_FALSE(view.openFile(dir.path()));
    ASSERT_FALSE(dialogs.errors.isEmpty());
    EXPECT_TRUE(
        dialogs.errors.constLast().contains(dir.path() + QStringLiteral("\u201d: is a folder")))
        << dialogs.errors.constLast().toStdString();
}

TEST(SignalView, AClippedCaptureIsSaidToBe)
{
    const QTemporaryDir dir;
    const QString path = floatFile(dir, "clipped.wav", [](int k) {
        return std::clamp(1.5 * std::cos(2 * std::numbers::pi * 1000.3 * k / 48000), -1.0, 1.0);
    });
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    child<QComboBox>(view, "WindowBox")->setCurrentText(converterWindow());
    ASSERT_TRUE(view.openFile(path));
    const QString note = child<QLabel>(view, "FiguresNote")->text();
    EXPECT_TRUE(note.contains(QStringLiteral("Clipped"))) << note.toStdString();

    // The same view on a clean file says nothing of clipping.
    ASSERT_TRUE(view.openFile(floatFile(dir, "clean.wav", twelveBitSine)));
    EXPECT_FALSE(child<QLabel>(view, "FiguresNote")->text().contains(QStringLiteral("Clipped")));
}

// The figures are the window's: the spectrum's column names the window they
// were read through, for a recording and for a synthetic signal.
TEST(SignalView, TheFiguresNameTheWindowTheyWereReadThrough)
{
    const QTemporaryDir dir;
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    auto* figures = child<QTableWidget>(view, "FiguresTable");
    auto* window = child<QComboBox>(view, "WindowBox");
    ASSERT_TRUE(view.openFile(floatFile(dir, "tone.wav", twelveBitSine)));
    EXPECT_EQ(figures->horizontalHeaderItem(0)->text(),
              QStringLiteral("Spectrum (%1)").arg(window->currentText()));
    window->setCurrentText(converterWindow());
    EXPECT_EQ(figures->horizontalHeaderItem(0)->text(),
              QStringLiteral("Spectrum (%1)").arg(converterWindow()));
    window->setCurrentText(QStringLiteral("Hamming"));
    EXPECT_EQ(figures->horizontalHeaderItem(0)->text(), QStringLiteral("Spectrum (Hamming)"));
}

// A 16-bit capture clipped at +-32767 never reaches full scale 1 as read:
// the note still says it clipped, from the codes the file holds; the same
// sine 1 dB below full scale is not.
TEST(SignalView, ASixteenBitCaptureClippedAtItsTopCodeIsSaidToBe)
{
    const QTemporaryDir dir;
    const auto write = [&](const char* name, double amplitude) {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
        std::vector<double> values;
        for (int k = 0; k < 48000; ++k)
            values.push_back(std::clamp(
                amplitude * std::cos(2 * std::numbers::pi * 1000.3 * k / 48000), -1.0, 1.0));
        EXPECT_TRUE(testsupport::writeSoundFile(path, values, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        return path;
    };
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    child<QComboBox>(view, "WindowBox")->setCurrentText(converterWindow());
    ASSERT_TRUE(view.openFile(write("clipped.wav", 1.2)));
    const QString note = child<QLabel>(view, "FiguresNote")->text();
    EXPECT_TRUE(note.contains(QStringLiteral("Clipped"))) << note.toStdString();
    ASSERT_TRUE(view.openFile(write("below.wav", 0.891)));
    EXPECT_FALSE(child<QLabel>(view, "FiguresNote")->text().contains(QStringLiteral("Clipped")));
}

// Types text into a field of the view's tone list and presses Enter, as a
// user applies it.
void typeInto(SignalView& view, const char* field, const QString& text)
{
    auto* edit = child<QLineEdit>(view, field);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The view, shown and active, with its synthetic signal chosen through its
// menu's shortcut.
void chooseSynthetic(SignalView& view)
{
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&view, Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(view.synthetic(), nullptr);
    EXPECT_EQ(child<QComboBox>(view, "SourceBox")->currentText(), "Tone list");
}

TEST(SignalView, ATwelveBitToneListReadsTwelveBitsAndSaysWhenItClips)
{
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    child<QComboBox>(view, "WindowBox")->setCurrentText(converterWindow());
    child<QComboBox>(view, "SizeBox")->setCurrentText(QStringLiteral("16384"));
    chooseSynthetic(view);
    // The cursor waits in the tone list, its text selected for a new one.
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(view, "TonesEdit"));
    typeInto(view, "QuantiserEdit", QStringLiteral("12"));
    typeInto(view, "TonesEdit", QStringLiteral("1000.3hz:0.9995"));
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();

    EXPECT_TRUE(view.path().isEmpty());
    EXPECT_EQ(view.samples().size(), 16384u);
    EXPECT_EQ(view.sampleRate(), 48000);
    const DynamicFigures& f = view.figures();
    ASSERT_TRUE(f.failure.empty()) << f.failure;
    ASSERT_TRUE(f.enobBits.measured()) << f.enobBits.reason;
    EXPECT_NEAR(f.enobBits.value, 12, 0.05);
    EXPECT_NEAR(f.fundamentalHz, 1000.3, 0.01);
    EXPECT_EQ(figureCell(view, "ENOB (bits)"), QString::number(f.enobBits.value, 'g', 6));
    EXPECT_NEAR(view.sineFit().enobBits.value, 12, 0.05);
    EXPECT_EQ(child<QLabel>(view, "FiguresNote")->text(), QString());
    ASSERT_FALSE(view.tones().empty());
    EXPECT_NEAR(view.tones()[0].frequencyHz, 1000.3, 0.01);
    EXPECT_NEAR(view.tones()[0].levelDbfs, 20 * std::log10(0.9995), 0.01);
    EXPECT_EQ(child<QTableWidget>(view, "TonesTable")->item(0, 0)->text(),
              QString::number(view.tones()[0].frequencyHz, 'f', 3));
    // Just below full scale: a level that rounds to zero has no minus sign.
    ASSERT_LT(view.tones()[0].levelDbfs, 0);
    EXPECT_EQ(child<QTableWidget>(view, "TonesTable")->item(0, 1)->text(), "0.00");
    EXPECT_EQ(child<TRChart>(view, "WaveformChart")->Items().size(), 16384u);
    EXPECT_TRUE(child<QLabel>(view, "FileLabel")->text().contains("1000.3hz:0.9995"));

    // Past full scale the quantiser clips, and the panel says so; ENOB falls.
    typeInto(view, "TonesEdit", QStringLiteral("1000.3hz:1.2"));
    const QString note = child<QLabel>(view, "FiguresNote")->text();
    EXPECT_TRUE(note.contains(QStringLiteral("Clipped: the quantiser clipped")))
        << note.toStdString();
    EXPECT_LT(view.figures().enobBits.value, 11);
}

struct BadText
{
    const char* field;
    const char* text;
    // What the message must name.
    const char* named;
};

TEST(SignalView, TextThatMakesNoSignalIsToldAndChangesNothing)
{
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    chooseSynthetic(view);
    typeInto(view, "TonesEdit", QStringLiteral("100.3:0.5,157.2:0.01"));
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    const std::vector<double> samples = view.samples();
    const auto tones = view.tones();
    const double snr = view.figures().snrDb.value;
    const QString label = child<QLabel>(view, "FileLabel")->text();
    const std::string description = view.synthetic()->description();
    const auto items = child<TRChart>(view, "SpectrumChart")->Items().size();

    // N 4096: line 2048 is Nyquist.
    for (const BadText bad :
         {BadText{"TonesEdit", "100.3:abc", "abc"}, BadText{"TonesEdit", "", "Tones"},
          BadText{"TonesEdit", "2100:1", "2100"}, BadText{"TonesEdit", "100:1,dc:0.1,dc:0.2", "dc"},
          BadText{"NoiseModelEdit", "pink", "pink"},
          BadText{"NoiseModelEdit", "uniform:500", "uniform:500"},
          BadText{"QuantiserEdit", "30", "30"}, BadText{"QuantiserEdit", "12:zero", "12:zero"}}) {
        const std::string what = std::string(bad.field) + " \"" + bad.text + "\"";
        const QString good = child<QLineEdit>(view, bad.field)->text();
        const auto told = dialogs.errors.size();
        typeInto(view, bad.field, QString::fromLatin1(bad.text));
        ASSERT_EQ(dialogs.errors.size(), told + 1) << what;
        EXPECT_TRUE(dialogs.errors.constLast().contains(QString::fromLatin1(bad.named)))
            << what << ": " << dialogs.errors.constLast().toStdString();
        EXPECT_EQ(view.samples(), samples) << what;
        ASSERT_EQ(view.tones().size(), tones.size()) << what;
        EXPECT_EQ(view.tones()[0].line, tones[0].line) << what;
        EXPECT_EQ(view.figures().snrDb.value, snr) << what;
        EXPECT_EQ(child<QLabel>(view, "FileLabel")->text(), label) << what;
        EXPECT_EQ(view.synthetic()->description(), description) << what;
        EXPECT_EQ(child<TRChart>(view, "SpectrumChart")->Items().size(), items) << what;
        typeInto(view, bad.field, good);
        EXPECT_EQ(dialogs.errors.size(), told + 1) << what;
    }
}

TEST(SignalView, TheSourceBoxGoesBackToTheRecordingAndOnToTheToneList)
{
    const QTemporaryDir dir;
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    auto* source = child<QComboBox>(view, "SourceBox");
    const QString path = toneFile(dir);
    ASSERT_TRUE(view.openFile(path));
    EXPECT_EQ(source->currentText(), "Recording");
    const auto recorded = view.tones();
    ASSERT_EQ(recorded.size(), 2u);

    chooseSynthetic(view);
    EXPECT_TRUE(view.path().isEmpty());
    EXPECT_EQ(view.sampleRate(), 48000);
    ASSERT_FALSE(view.tones().empty());
    EXPECT_NEAR(view.tones()[0].frequencyHz, 1000.3, 0.01);
    EXPECT_NEAR(view.tones()[0].levelDbfs, 20 * std::log10(0.99998), 0.01);

    // N and the window apply to the tone list as to a recording.
    child<QComboBox>(view, "SizeBox")->setCurrentText(QStringLiteral("8192"));
    EXPECT_EQ(view.samples().size(), 8192u);
    EXPECT_NE(view.synthetic(), nullptr);

    source->setCurrentIndex(0);
    EXPECT_EQ(view.path(), path);
    EXPECT_EQ(view.synthetic(), nullptr);
    EXPECT_EQ(view.samples().size(), 8192u);
    EXPECT_EQ(view.tones().size(), 2u);
    EXPECT_TRUE(child<QLabel>(view, "FileLabel")->text().startsWith("tones.wav"));

    // A tone list that cannot be made keeps the recording, and the box says so.
    child<QLineEdit>(view, "TonesEdit")->setText(QStringLiteral("1000.3hz"));
    source->setCurrentIndex(1);
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(source->currentText(), "Recording");
    EXPECT_EQ(view.path(), path);
    EXPECT_TRUE(dialogs.errors.constLast().contains("1000.3hz"))
        << dialogs.errors.constLast().toStdString();
}

// The window field takes a name as any text field does: nothing is read
// while it is typed (no message at the "k" of "kaiser:24"); Enter or leaving
// the field applies it; a name of no window is told once, as the window's.
// The converter window is in the list.
TEST(SignalView, AWindowNameIsReadOnceTypedInFull)
{
    const QTemporaryDir dir;
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_TRUE(view.openFile(floatFile(dir, "twelve.wav", twelveBitSine)));
    auto* box = child<QComboBox>(view, "WindowBox");
    EXPECT_GE(box->findText(converterWindow()), 0);
    auto* note = child<QLabel>(view, "FiguresNote");
    const TRChart& chart = *child<TRChart>(view, "SpectrumChart");
    ASSERT_TRUE(note->text().startsWith(QStringLiteral("hft95 is not")))
        << note->text().toStdString();
    const auto hft95 = itemsOf(chart);
    const auto type = [box](const QString& text) {
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
        EXPECT_EQ(box->currentText(), text);
    };

    type(converterWindow());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    EXPECT_TRUE(sameItems(itemsOf(chart), hft95));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    EXPECT_FALSE(sameItems(itemsOf(chart), hft95));
    EXPECT_EQ(note->text(), QString());

    type(QStringLiteral("Rectangle"));
    EXPECT_EQ(note->text(), QString());
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("Rectangle is not the converter window")))
        << note->text().toStdString();

    const auto rectangle = itemsOf(chart);
    type(QStringLiteral("kaiser:abc"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(dialogs.titles.constLast(), QStringLiteral("Window"));
    EXPECT_TRUE(dialogs.errors.constLast().contains(QStringLiteral("kaiser:abc")))
        << dialogs.errors.constLast().toStdString();
    EXPECT_TRUE(sameItems(itemsOf(chart), rectangle));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(dialogs.errors.size(), 1);
}

// The tone list's fields apply as the window's does: on Enter, or on
// leaving the field after typing in it; not at each key.
TEST(SignalView, AToneListAppliesOnLeavingItsField)
{
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    chooseSynthetic(view);
    auto* tones = child<QLineEdit>(view, "TonesEdit");
    ASSERT_TRUE(tones->hasFocus());
    const std::string before = view.synthetic()->description();
    QTest::keyClick(tones, Qt::Key_Delete);
    QTest::keyClicks(tones, QStringLiteral("2000.5hz:0.25"));
    EXPECT_EQ(view.synthetic()->description(), before);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    QTest::keyClick(tones, Qt::Key_Tab);
    EXPECT_FALSE(tones->hasFocus());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    ASSERT_FALSE(view.tones().empty());
    EXPECT_NEAR(view.tones()[0].frequencyHz, 2000.5, 0.01);
    EXPECT_TRUE(child<QLabel>(view, "FileLabel")->text().contains("2000.5hz:0.25"));
}

struct ChartCase
{
    const char* name;
    const char* window;
};

class SignalViewChart : public testing::TestWithParam<ChartCase>
{
};

// The spectrum chart draws a tone at the level the tones table gives it:
// the window's coherent gain is taken out of the curve as out of the table.
// The tone lies on a line, so that line carries it whole.
TEST_P(SignalViewChart, TheCurvePeaksAtTheTonesTablesLevel)
{
    const QTemporaryDir dir;
    constexpr int N = 4096;
    const QString path = floatFile(dir, "line.wav", [](int k) {
        return 0.5 * std::cos(2 * std::numbers::pi * 100 * k / N + 1);
    });
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    child<QComboBox>(view, "WindowBox")->setCurrentText(QString::fromLatin1(GetParam().window));
    ASSERT_TRUE(view.openFile(path));
    auto* table = child<QTableWidget>(view, "TonesTable");
    ASSERT_GE(table->rowCount(), 1);
    const double hertz = table->item(0, 0)->text().toDouble();
    const double level = table->item(0, 1)->text().toDouble();
    EXPECT_NEAR(hertz, 100 * 48000.0 / N, 0.001);
    EXPECT_NEAR(level, 20 * std::log10(0.5), 0.006);
    double peak = -std::numeric_limits<double>::infinity();
    for (const ChartItem& item : child<TRChart>(view, "SpectrumChart")->Items())
        if (std::abs(item.x - hertz) <= 2 * 48000.0 / N)
            peak = std::max(peak, item.y);
    EXPECT_NEAR(peak, level, 0.006);
}

INSTANTIATE_TEST_SUITE_P(Windows, SignalViewChart,
                         testing::Values(ChartCase{"Converter", "kaiser:24"},
                                         ChartCase{"FlatTop", "hft95"},
                                         ChartCase{"Hamming", "Hamming"},
                                         ChartCase{"BlackmanHarris", "Blackman-Harris"}),
                         testsupport::CaseName());

QRect rectIn(const QWidget& window, const QWidget& part)
{
    return {part.mapTo(&window, QPoint()), part.size()};
}

// At its smallest the window scrolls rather than squeezes its parts: the
// note stands clear of the charts and shows all its lines, and every cell
// of the figures and harmonics is as wide as its text ("not measurable" in
// full), the figures' two columns side by side.
TEST(SignalView, AtItsSmallestNothingOverlapsOrIsCutShort)
{
    const QTemporaryDir dir;
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    child<QComboBox>(view, "WindowBox")->setCurrentText(QStringLiteral("Rectangle"));
    ASSERT_TRUE(view.openFile(floatFile(dir, "silence.wav", [](int) { return 0.0; })));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.resize(view.minimumSize());
    QApplication::processEvents();
    auto* note = child<QLabel>(view, "FiguresNote");
    ASSERT_TRUE(note->text().contains(QStringLiteral("not the converter window")));
    ASSERT_TRUE(note->text().contains(QStringLiteral("not measurable")));
    for (const char* chart : {"WaveformChart", "SpectrumChart"})
        EXPECT_FALSE(rectIn(view, *note).intersects(rectIn(view, *child<QWidget>(view, chart))))
            << chart;
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    for (const char* name : {"FiguresTable", "HarmonicsTable", "TonesTable"}) {
        auto* table = child<QTableWidget>(view, name);
        const QAbstractItemView& cells = *table;
        for (int c = 0; c < table->columnCount(); ++c) {
            EXPECT_GE(table->columnWidth(c), cells.sizeHintForColumn(c)) << name << " " << c;
            EXPECT_GE(table->columnWidth(c), table->horizontalHeader()->sectionSizeHint(c))
                << name << " " << c;
        }
    }
    auto* figures = child<QTableWidget>(view, "FiguresTable");
    EXPECT_EQ(figures->item(0, 0)->text(), "not measurable");
    EXPECT_EQ(figures->horizontalScrollBar()->maximum(), 0);
}

class RecordingOpenerTest : public CompareFixture
{
protected:
    void SetUp() override
    {
        CompareFixture::SetUp();
        m_opener = new RecordingOpener(form().link(), form());
    }
    RecordingOpener& opener() { return *m_opener; }

private:
    RecordingOpener* m_opener = nullptr;
};

TEST_F(RecordingOpenerTest, AFileDroppedOnTheMainWindowOpensTheViewWithoutACycle)
{
    const QTemporaryDir dir;
    const QString path = toneFile(dir);
    cycles();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form(), &drop);
    ASSERT_NE(opener().view(), nullptr);
    EXPECT_TRUE(opener().view()->isVisible());
    EXPECT_EQ(opener().view()->path(), path);
    EXPECT_EQ(opener().view()->tones().size(), 2u);
    EXPECT_EQ(cycles(), 0);
}

// A file dialog comes, and is cancelled.
bool cancelledFileDialog(const std::function<void()>& ask)
{
    ModalWatcher watcher;
    watcher.then(
        "the file dialog", [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
        [](QWidget* w) { static_cast<QFileDialog*>(w)->reject(); });
    ask();
    const bool came = watcher.waitForSteps();
    EXPECT_TRUE(came) << watcher.report().toStdString();
    return came;
}

TEST_F(RecordingOpenerTest, BothChartMenusAndCtrlOAskForAFile)
{
    QSignalSpy requests(&form().link(), &BenchLink::recordingRequested);
    for (TRChart* chart : {form().RChart1, form().RChart2}) {
        auto* action =
            chart->contextMenu()->findChild<QAction*>(QStringLiteral("OpenRecordingAction"));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), QKeySequence(QKeySequence::Open));
        EXPECT_TRUE(cancelledFileDialog([action] { action->trigger(); }));
    }
    EXPECT_EQ(requests.count(), 2);
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    EXPECT_TRUE(
        cancelledFileDialog([this] { QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier); }));
    EXPECT_EQ(opener().view(), nullptr);
    EXPECT_EQ(cycles(), 0);
}

TEST_F(RecordingOpenerTest, CtrlNOnTheMainWindowShowsASyntheticSignalWithoutACycle)
{
    cycles();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    QTest::keyClick(&form(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(opener().view(), nullptr);
    EXPECT_TRUE(opener().view()->isVisible());
    EXPECT_NE(opener().view()->synthetic(), nullptr);
    EXPECT_FALSE(opener().view()->tones().empty());
    EXPECT_EQ(cycles(), 0);

    // The view's own menu asks for a recording.
    auto* open = opener().view()->findChild<QAction*>(QStringLiteral("OpenRecordingAction"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_TRUE(cancelledFileDialog([open] { open->trigger(); }));
    EXPECT_NE(opener().view()->synthetic(), nullptr);

    // Ctrl+W closes it, as the comparison closes.
    SignalView& view = *opener().view();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&view, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(cycles(), 0);
}

// The Signal window opens within the screen, and its smallest size fits a
// screen of 1024 x 768 with a recording, its average or a synthetic signal.
TEST_F(RecordingOpenerTest, TheSignalWindowOpensWithinTheScreen)
{
    const QTemporaryDir dir;
    opener().open(toneFile(dir));
    SignalView& view = *opener().view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QRect available = view.screen()->availableGeometry();
    EXPECT_LE(view.frameGeometry().width(), available.width());
    EXPECT_LE(view.frameGeometry().height(), available.height());
    const auto fits = [&view](const char* state) {
        for (const QSize size : {view.minimumSizeHint(), view.minimumSize()}) {
            EXPECT_LE(size.width(), 1024) << state;
            EXPECT_LE(size.height(), 768) << state;
        }
    };
    fits("recording");
    QTest::mouseClick(child<QCheckBox>(view, "AverageBox"), Qt::LeftButton);
    ASSERT_GT(view.averages(), 1u);
    fits("average");
    ASSERT_TRUE(view.newSynthetic());
    fits("synthetic");
}

// The file dialog's folder and the name typed in it, when it came.
struct OpenDialogSeen
{
    QString folder;
    QString typed;
};

// Asks for a recording and answers the dialog with answer (cancels it when
// empty); what the dialog showed.
OpenDialogSeen openDialog(RecordingOpener& opener, const QString& answer)
{
    OpenDialogSeen seen;
    ModalWatcher watcher;
    watcher.then(
        "the file dialog", [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
        [&](QWidget* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            seen.folder = QFileInfo(dialog->directory().absolutePath()).canonicalFilePath();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr || answer.isEmpty()) {
                dialog->reject();
                return;
            }
            seen.typed = name->text();
            // As a user types a path and presses Enter.
            name->setText(answer);
            QTest::keyClick(name, Qt::Key_Return);
        });
    opener.ask();
    EXPECT_TRUE(watcher.waitForSteps()) << watcher.report().toStdString();
    return seen;
}

// The Open dialog starts where the user works: the current folder at first,
// then the folder of the last recording opened, with no name typed in.
TEST_F(RecordingOpenerTest, TheOpenDialogStartsInTheCurrentFolderThenTheLastUsed)
{
    const QTemporaryDir here;
    const QTemporaryDir there;
    const QString recording = toneFile(there);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    const OpenDialogSeen first = openDialog(opener(), recording);
    const OpenDialogSeen second = openDialog(opener(), QString());
    QDir::setCurrent(before);

    EXPECT_EQ(first.folder, QFileInfo(here.path()).canonicalFilePath());
    EXPECT_EQ(first.typed, QString());
    ASSERT_NE(opener().view(), nullptr);
    EXPECT_EQ(opener().view()->path(), recording);
    EXPECT_EQ(second.folder, QFileInfo(there.path()).canonicalFilePath());
}

} // namespace
