// The signal view of a recording on real widgets: a file's tones and
// averages as the controls set them, bad files and settings told without
// changing what is shown, and the ways a user opens it from the main window
// (a file dropped on it, the charts' "Open Recording…", Ctrl+O).
#include "compare/recordingopener.h"
#include "compare/signalview.h"

#include "frmfft/exportdialogs.h"
#include "rchart/chartmenu.h"
#include "rchart/rchart.h"
#include "tests/compare/comparefixture.h"
#include "tests/support/modalwatcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// Errors written down instead of shown.
class NotedDialogs : public ExportDialogs
{
public:
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    // The title is dropped. The text is kept because the tests look for the file's path in it.
    void showError(QWidget*, const QString&, const QString& text) override { errors << text; }
    QStringList errors;
};

// Two seconds at 48 kHz: a tone of 0.5 at 1000.3 Hz and one of 0.001 at
// 3000 Hz, as floats.
QString toneFile(const QTemporaryDir& dir, const char* name = "tones.wav", int frames = 96000)
{
    const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    // libsndfile needs rate, channels and format filled in before it opens a file for writing.
    // Float samples keep the weak tone free of coarse integer steps.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    std::vector<double> values;
    const double pi = std::numbers::pi;
    for (int k = 0; k < frames; ++k)
        values.push_back(0.5 * std::cos(2 * pi * 1000.3 * k / 48000) +
                         0.001 * std::cos(2 * pi * 3000 * k / 48000));
    sf_writef_double(file, values.data(), frames);
    // Closing completes the file, so it has to happen before the path is handed to a reader.
    sf_close(file);
    return path;
}

// Finds a widget by type and object name, so the names set in the view are part of what these
// tests rely on.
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
    // Levels are relative to an amplitude of 1: 0.5 gives -6.02 dB, and 0.001 gives -60 dB.
    EXPECT_NEAR(view.tones()[0].levelDbfs, 20 * std::log10(0.5), 0.01);
    EXPECT_NEAR(view.tones()[1].levelDbfs, -60, 0.2);
    auto* table = child<QTableWidget>(view, "TonesTable");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QString::number(view.tones()[0].frequencyHz, 'f', 3));
    // Before averaging is switched on the spectrum comes from a single segment, whose 4096 samples
    // are the waveform chart's items.
    EXPECT_EQ(view.averages(), 1u);
    EXPECT_GT(child<TRChart>(view, "SpectrumChart")->Items().size(), 2048u);
    EXPECT_EQ(child<TRChart>(view, "WaveformChart")->Items().size(), 4096u);

    // Averaging the whole file at 50 %: (96000 - 4096) / 2048 + 1 segments.
    QTest::mouseClick(child<QCheckBox>(view, "AverageBox"), Qt::LeftButton);
    // 91904 / 2048 is 44.875. The part segment at the end is dropped, which leaves 44 steps and
    // the first segment.
    EXPECT_EQ(view.averages(), 45u);
    EXPECT_EQ(child<QLabel>(view, "AveragesLabel")->text(), "Averages: 45");
    EXPECT_EQ(view.tones().size(), 2u);

    // Another window: the rectangle's leakage hides the weak tone.
    child<QComboBox>(view, "WindowBox")->setCurrentText(QStringLiteral("Rectangle"));
    // The tones lie about 171 lines apart. There the rectangle's side lobes of the 0.5 tone still
    // reach about 0.5 / (pi * 171) = 0.0009, as much as the weak tone's 0.001.
    EXPECT_EQ(view.tones().size(), 1u);
    EXPECT_NEAR(view.tones()[0].frequencyHz, 1000.3, 0.05);
}

TEST(SignalView, ABadFileOrSettingIsToldAndChangesNothing)
{
    const QTemporaryDir dir;
    NotedDialogs dialogs;
    SignalView view(dialogs, nullptr);
    // 20000 samples hold several segments of 4096 but not one of 32768, which the last part of the
    // test needs.
    const QString good = toneFile(dir, "good.wav", 20000);
    ASSERT_TRUE(view.openFile(good));
    const auto tones = view.tones();
    const QString text = QDir(dir.path()).filePath("bad.csv");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // view reads it. Two good numbers come first, so the failure is met after part of the file has
    // been read as valid.
    std::ofstream(text.toStdString()) << "1\n2\nhello\n";
    const QString empty = QDir(dir.path()).filePath("empty.wav");
    std::ofstream(empty.toStdString()) << "";
    // Three ways to fail: text that is not a number, a file of no bytes, and a file that does not
    // exist. After each one the good file's path and tones must still be there.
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
    // Exactly one more error, and it names the good file, since that is the one too short for the
    // new size.
    EXPECT_EQ(dialogs.errors.size(), errors + 1);
    EXPECT_TRUE(dialogs.errors.constLast().contains(good));
    EXPECT_EQ(view.tones()[0].frequencyHz, tones[0].frequencyHz);
}

class RecordingOpenerTest : public CompareFixture
{
protected:
    void SetUp() override
    {
        CompareFixture::SetUp();
        // The base class's SetUp has to run first, because the link and the window passed here
        // come from its form.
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
    // The events only point to this data, so it has to live until both have been delivered.
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form(), &enter);
    // In a real drag Qt sends the drop only to a widget that accepted the enter event. Here both
    // are sent by hand, so acceptance is checked separately.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the handler has run, so the view can be checked at once without
    // waiting.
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
    // The watcher has to be set up before the request, because a modal dialog holds up the caller
    // until something closes it.
    ModalWatcher watcher;
    watcher.then(
        "the file dialog", [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
        [](QWidget* w) { static_cast<QFileDialog*>(w)->reject(); });
    ask();
    const bool came = watcher.waitForSteps();
    EXPECT_TRUE(came) << watcher.report().toStdString();
    // The result is returned as well as checked, since gtest's fatal assertions cannot be used in
    // a function that returns a value.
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
    // One request for each menu. The key press below comes after this count.
    EXPECT_EQ(requests.count(), 2);
    form().activateWindow();
    // Qt delivers shortcuts only in the active window, so the key press has to wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    EXPECT_TRUE(
        cancelledFileDialog([this] { QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier); }));
    // Every dialog was cancelled, and a view must not be created before a file has been chosen.
    EXPECT_EQ(opener().view(), nullptr);
    EXPECT_EQ(cycles(), 0);
}

} // namespace
