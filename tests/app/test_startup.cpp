// The program's start sequence as main() runs it: on the offscreen platform,
// which activates a window when it is shown (as a window manager does), and
// in an X display without a window manager, where a window is activated only
// when the program asks. Either way the window must come up drawn, after
// exactly one cycle; and `fftbench FILE` then shows the file in the Signal
// window, or tells why it cannot.
#include "app/startup.h"
#include "benchcore/randomstate.h"
#include "signalview/signalview.h"
#include "tests/support/modalwatcher.h"
#include "tests/support/soundfilewriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// The generator's state after one cycle from s: a cycle draws SpectrumSize
// numbers, each one step of the generator's published recurrence.
std::uint32_t afterOneCycle(std::uint32_t s)
{
    for (int i = 0; i < 2048; ++i)
        s = s * 134775813u + 1u;
    return s;
}

class StartMainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RandomState = RandomStartValue;
        m_form = startMainWindow(recording());
    }
    // The recording the program was started with; none here.
    virtual QString recording() { return {}; }
    void TearDown() override
    {
        Form1 = nullptr;
        m_form.reset();
    }

    // Waits for the first cycle to have drawn both charts.
    bool chartsDrawn()
    {
        return QTest::qWaitFor(
            [this] {
                return m_form->RChart1->ItemCount() == 2049 && m_form->RChart2->ItemCount() == 1025;
            },
            30000);
    }

    std::unique_ptr<TForm1> m_form;
};

TEST_F(StartMainWindow, ShowsTheWindowWithBothChartsAfterOneCycle)
{
    ASSERT_EQ(Form1, m_form.get());
    EXPECT_TRUE(m_form->isVisible());
    ASSERT_TRUE(chartsDrawn()) << "no first cycle: the window was never activated";
    EXPECT_TRUE(m_form->isActiveWindow());
    EXPECT_EQ(RandomState, afterOneCycle(RandomStartValue));
    EXPECT_EQ(m_form->CBoxWind->currentText(), "None");
}

TEST_F(StartMainWindow, LaterActivationsRunNoFurtherCycle)
{
    ASSERT_TRUE(chartsDrawn()) << "no first cycle: the window was never activated";
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    m_form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    EXPECT_EQ(RandomState, afterOneCycle(RandomStartValue));
}

// The Signal window of the program, null while there is none.
SignalView* signalWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* view = qobject_cast<SignalView*>(window))
            return view;
    }
    return nullptr;
}

// `fftbench FILE`: the window as without a file, then the Signal window on
// the file.
class StartWithRecording : public StartMainWindow
{
protected:
    QString recording() override
    {
        // Half a second at 48 kHz of a tone of 0.5 at 1000.3 Hz.
        std::vector<double> samples;
        for (int k = 0; k < 24000; ++k)
            samples.push_back(0.5 * std::cos(2 * std::numbers::pi * 1000.3 * k / 48000));
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("minute.wav"));
        testsupport::writeSoundFile(path, samples);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(StartWithRecording, SignalWindowOpensOnTheFileAfterTheFirstCycle)
{
    ASSERT_TRUE(chartsDrawn()) << "no first cycle: the window was never activated";
    EXPECT_EQ(RandomState, afterOneCycle(RandomStartValue));
    ASSERT_TRUE(QTest::qWaitFor([] { return signalWindow() && signalWindow()->isVisible(); }))
        << "the Signal window did not open";
    const SignalView& view = *signalWindow();
    EXPECT_EQ(view.path(), QDir(m_dir.path()).filePath(QStringLiteral("minute.wav")));
    EXPECT_EQ(view.sampleRate(), 48000);
    ASSERT_FALSE(view.tones().empty());
    EXPECT_NEAR(view.tones().front().frequencyHz, 1000.3, 0.1);
    EXPECT_TRUE(m_form->isVisible());
}

// A file that exists but is no recording: the error box "Open Recording…"
// shows, naming the file, no recording is shown, and the main window stays
// as it is.
class StartWithUnreadableFile : public StartMainWindow
{
protected:
    QString recording() override
    {
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("notes.wav"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("these are notes, not sound\n");
        m_watcher.then(
            QStringLiteral("the error box"),
            [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
            [this](QWidget* modal) {
                m_error = static_cast<QMessageBox*>(modal)->text();
                modal->close();
            });
        return path;
    }
    QTemporaryDir m_dir;
    ModalWatcher m_watcher;
    QString m_error;
};

TEST_F(StartWithUnreadableFile, IsToldAndTheMainWindowStays)
{
    ASSERT_TRUE(chartsDrawn()) << "no first cycle: the window was never activated";
    ASSERT_TRUE(m_watcher.waitForSteps()) << m_watcher.report().toStdString();
    EXPECT_TRUE(m_error.contains(QStringLiteral("notes.wav"))) << m_error.toStdString();
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_TRUE(signalWindow() == nullptr || signalWindow()->path().isEmpty());
    EXPECT_EQ(RandomState, afterOneCycle(RandomStartValue));
}

} // namespace
