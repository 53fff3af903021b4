// Exceptions that escape a handler reach the user as a message box and leave
// the window open: through the application object for event handlers, and
// through the guard for handlers connected to signals. The program carries
// the identity and icon of the desktop entry it installs.
#include "app/benchapplication.h"
#include "frmfft/frmfft.h"
#include "tests/support/modalwatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <stdexcept>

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
