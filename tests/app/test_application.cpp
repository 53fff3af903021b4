// Exceptions that escape a handler reach the user as a message box and leave
// the window open: through the application object for event handlers, and
// through the guard for handlers connected to signals. The program carries
// the identity and icon of the desktop entry it installs, and the entry
// offers it the files it reads.
#include "app/benchapplication.h"
#include "frmfft/frmfft.h"
#include "sources/recording.h"
#include "tests/support/modalwatcher.h"
#include "tests/support/namedcase.h"
#include "tests/support/soundfilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Expects one message box: keeps its text once it is up, then closes it.
// The watcher also fails and closes any further modal window.
class MessageBoxCloser
{
public:
    MessageBoxCloser()
    {
        m_watcher.then(
            QStringLiteral("message box"),
            [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
            [this](QWidget* modal) {
                m_text = static_cast<QMessageBox*>(modal)->text();
                ++m_seen;
                modal->close();
            });
    }
    QString text() const { return m_text; }
    int seen() const { return m_seen; }
    // Runs events until the box has come and gone; false, with the reason
    // in report(), when it did not come.
    bool waitForBox()
    {
        return m_watcher.waitForSteps() &&
               QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; });
    }
    QString report() const { return m_watcher.report(); }

private:
    ModalWatcher m_watcher{std::chrono::seconds(30)};
    QString m_text;
    int m_seen = 0;
};

// Fails and closes any modal window that opens while it lives.
using NoModalWindow = ModalWatcher;

// Weights that turn every zero imaginary part into NaN: the transform
// meets an invalid operation in every cycle.
void poisonWindow(TFastFourier& fft)
{
    fft.SetWeightingWindow(TFastFourierWgtWin::fwUserDef);
    for (double& w : fft.UserWindow())
        w = std::numeric_limits<double>::infinity();
}

class ExceptionReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_form = std::make_unique<TForm1>();
        Form1 = m_form.get();
    }
    void TearDown() override
    {
        Form1 = nullptr;
        m_form.reset();
    }
    void showAndActivate()
    {
        m_form->show();
        m_form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    }
    TForm1& form() { return *m_form; }

private:
    std::unique_ptr<TForm1> m_form;
};

TEST_F(ExceptionReportTest, FaultInASliderHandlerIsShownAndTheWindowKeepsItsDrawing)
{
    showAndActivate();
    poisonWindow(*form().FFT1);
    MessageBoxCloser closer;
    QTest::keyClick(form().ScrollBar1, Qt::Key_Up);
    ASSERT_TRUE(closer.waitForBox()) << closer.report().toStdString();
    EXPECT_EQ(closer.seen(), 1);
    EXPECT_TRUE(closer.text().contains("invalid operation")) << closer.text().toStdString();
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().ScrollBar1->value(), 99);
    // The signal was drawn before the transform failed; the spectrum chart
    // still holds the curve of the cycle before.
    EXPECT_EQ(form().RChart1->ItemCount(), 2049);
    EXPECT_EQ(form().RChart2->ItemCount(), 1025);
    // The program goes on: the next step with sound weights works again.
    form().FFT1->SetWeightingWindow(TFastFourierWgtWin::fwRectangle);
    NoModalWindow none;
    QTest::keyClick(form().ScrollBar1, Qt::Key_Up);
    // The handler runs within the key click; a box would have opened there.
    EXPECT_TRUE(none.problems().isEmpty()) << none.report().toStdString();
    EXPECT_EQ(form().ScrollBar1->value(), 98);
}

TEST_F(ExceptionReportTest, FaultInTheActivationHandlerIsShownByTheApplication)
{
    poisonWindow(*form().FFT1);
    MessageBoxCloser closer;
    form().show();
    form().activateWindow();
    ASSERT_TRUE(closer.waitForBox()) << closer.report().toStdString();
    EXPECT_EQ(closer.seen(), 1);
    EXPECT_TRUE(closer.text().contains("invalid operation")) << closer.text().toStdString();
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().CBoxWind->currentText(), "None");
}

// An event handler of the window's kind that fails with a message of its own.
class FailingWidget : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent*) override
    {
        throw std::runtime_error("Component \"W\": test failure");
    }
};

TEST_F(ExceptionReportTest, ApplicationShowsTheMessageOfAnyEscapingException)
{
    FailingWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    MessageBoxCloser closer;
    QTest::mouseClick(&widget, Qt::LeftButton);
    ASSERT_TRUE(closer.waitForBox()) << closer.report().toStdString();
    EXPECT_EQ(closer.text(), "Component \"W\": test failure");
    EXPECT_TRUE(widget.isVisible());
}

// The value of key in the desktop entry, empty when the key is missing.
QString desktopEntryValue(const QString& key)
{
    QFile file(FFTBENCH_DESKTOP_FILE);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString prefix = key + '=';
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

TEST(ApplicationIdentity, DesktopFileNameIsTheInstalledEntrysId)
{
    const QString id = QFileInfo(FFTBENCH_DESKTOP_FILE).completeBaseName();
    EXPECT_EQ(QGuiApplication::desktopFileName(), id);
    EXPECT_EQ(desktopEntryValue("Icon"), id);
}

TEST(ApplicationIdentity, EveryWindowGetsTheIconInBothBitmapSizes)
{
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
    EXPECT_TRUE(sizes.contains(QSize(256, 256)));
    TForm1 form;
    const QImage shown = form.windowIcon().pixmap(QSize(48, 48)).toImage();
    ASSERT_FALSE(shown.isNull());
    // The drawing is a light spectrum on a dark ground: not a blank bitmap.
    EXPECT_NE(shown.pixel(24, 24), shown.pixel(24, 8));
}

// A file type the desktop entry offers to open, and a file of it as a user
// has one: written by libsndfile in format, or as text (format 0).
struct OfferedType
{
    const char* name;
    const char* mime;
    const char* suffix;
    int format;
};
using testsupport::PrintTo;

const OfferedType kOfferedTypes[] = {
    {"Wav", "audio/x-wav", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"Flac", "audio/flac", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"Ogg", "audio/ogg", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"OggVorbis", "audio/x-vorbis+ogg", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"OggOpus", "audio/x-opus+ogg", "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {"Aiff", "audio/x-aiff", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"Aifc", "audio/x-aifc", "aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    {"Au", "audio/basic", "au", SF_FORMAT_AU | SF_FORMAT_PCM_16},
    {"Voc", "audio/x-voc", "voc", SF_FORMAT_VOC | SF_FORMAT_PCM_16},
    {"Mp3", "audio/mpeg", "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    {"Csv", "text/csv", "csv", 0},
    {"Tsv", "text/tab-separated-values", "tsv", 0},
};

TEST(DesktopEntry, OpensTheFileItIsGiven)
{
    EXPECT_EQ(desktopEntryValue("Exec"), "fftbench %f");
}

TEST(DesktopEntry, OffersExactlyTheTypesTestedBelow)
{
    QSet<QString> offered;
    for (const QString& type : desktopEntryValue("MimeType").split(';', Qt::SkipEmptyParts))
        offered.insert(type);
    QSet<QString> tested;
    for (const OfferedType& type : kOfferedTypes)
        tested.insert(QString::fromLatin1(type.mime));
    EXPECT_EQ(offered, tested);
}

class OfferedTypeIsRead : public ::testing::TestWithParam<OfferedType>
{
};

// The file is of the type (as a file manager tells it, by name and
// content) and the program's readers read it.
TEST_P(OfferedTypeIsRead, AFileOfTheTypeIsARecording)
{
    const OfferedType& type = GetParam();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("take.") + type.suffix);
    std::vector<double> samples;
    for (int k = 0; k < 4800; ++k)
        samples.push_back(0.5 * std::cos(0.1 * k));
    if (type.format != 0) {
        ASSERT_TRUE(testsupport::writeSoundFile(path, samples, 1, type.format));
    } else {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (double value : samples)
            file.write(QByteArray::number(value, 'g', 17) + '\n');
    }
    const QMimeType detected = QMimeDatabase().mimeTypeForFile(path);
    EXPECT_TRUE(detected.inherits(QString::fromLatin1(type.mime)))
        << "taken for " << detected.name().toStdString();
    std::unique_ptr<Recording> recording;
    try {
        recording = openRecording(path.toStdString(), {48000, false});
    } catch (const RecordingError& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(recording->channels(), 1);
    EXPECT_GT(recording->frames(), 0u);
}

INSTANTIATE_TEST_SUITE_P(DesktopEntry, OfferedTypeIsRead, ::testing::ValuesIn(kOfferedTypes),
                         testsupport::CaseName());

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
