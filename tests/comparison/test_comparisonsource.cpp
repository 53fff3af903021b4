// The comparison's "on this signal" columns on another signal than the main
// window's last cycle, on real widgets: a tone list typed beside the Signal
// box, and what the Signal window shows (its synthetic signal, or a
// recording whose truth is unknown); bad text told beside the fields, and
// the main window's columns as they were when chosen again.
#include "benchcore/windowedtransform.h"
#include "comparison/comparisonopener.h"
#include "comparison/comparisonview.h"
#include "converter/sourcespectrum.h"
#include "estimation/measurement.h"
#include "estimation/signalcomparison.h"
#include "frmfft/benchlink.h"
#include "signalview/recordingopener.h"
#include "signalview/signalview.h"
#include "sources/signalsource.h"
#include "tests/frmfft/formfixture.h"
#include "tests/support/soundfilewriter.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The main window with both openers as the program wires them.
class ComparisonSource : public FormFixture
{
protected:
    // The recordings are handed to the comparison's opener before the request is emitted, and the
    // view is fetched only after it, since the request is what opens it.
    void SetUp() override
    {
        FormFixture::SetUp();
        m_recordings = new RecordingOpener(form().link(), form());
        auto* opener = new ComparisonOpener(form().link(), form());
        opener->setRecordings(m_recordings);
        emit form().link().comparisonRequested();
        m_view = opener->view();
        ASSERT_NE(m_view, nullptr);
        QApplication::processEvents();
        // The count is read and dropped once pending events are handled, so cycles from setting up
        // are out of the way before the tests expect 0.
        cycles();
    }

    ComparisonView& view() { return *m_view; }
    RecordingOpener& recordings() { return *m_recordings; }

    // Looks a child up by its object name, so renaming a widget in the view breaks these tests.
    // findChild gives null if the name or the type does not match.
    template <typename T> T* field(const char* name)
    {
        return m_view->findChild<T*>(QString::fromLatin1(name));
    }
    // Types text into a field beside the Signal box and presses Enter.
    void type(const char* name, const QString& text)
    {
        // Deleting the selection first lets an empty text clear the field, which is needed when an
        // empty value is put back. The view is checked after Enter, so the text is committed and
        // not just typed.
        auto* edit = field<QLineEdit>(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QString header(int column) const
    {
        return m_view->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QStringList headers() const
    {
        QStringList all;
        for (int c = 0; c < m_view->model()->columnCount(); ++c)
            all << header(c);
        return all;
    }
    // Cells of the signal columns that carry the best mark.
    int stars() const
    {
        // Columns before firstSignalColumn() are left out, because they do not depend on the
        // signal. Each comparison adds 0 or 1.
        const ComparisonModel& model = *m_view->model();
        int count = 0;
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = model.firstSignalColumn(); c < model.columnCount(); ++c)
                count += model.data(model.index(r, c), Qt::DisplayRole)
                             .toString()
                             .startsWith(ComparisonModel::kBestMark);
        return count;
    }
    // Gives the index in the model's own rows, not a position in a sorted table. The match is by
    // prefix and the first hit wins, so a short name shared by several windows finds whichever
    // comes first. A missing name records a failure and returns 0, which lets the caller carry on.
    int rowOf(const char* window) const
    {
        const auto& rows = m_view->model()->rows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].name.startsWith(QLatin1String(window)))
                return int(r);
        ADD_FAILURE() << "no row " << window;
        return 0;
    }

private:
    RecordingOpener* m_recordings = nullptr;
    ComparisonView* m_view = nullptr;
};

TEST_F(ComparisonSource, AToneListGivesEachToneItsColumnsReadAsTheMeasurementReadsThem)
{
    // Taken before the signal changes, as the base from which the signal columns are counted.
    const int first = view().model()->firstSignalColumn();
    view().sourceBox()->setCurrentIndex(int(ComparisonView::SignalChoice::toneList));
    field<QComboBox>("SourceSizeBox")->setCurrentText(QStringLiteral("4096"));
    type("SourceNoiseEdit", QStringLiteral("none"));
    type("SourceTonesEdit", QStringLiteral("100.3:1,130.7:0.01,400.5:0.1"));
    EXPECT_EQ(view().sourceNote()->text(), QString());
    ASSERT_NE(view().toneSource(), nullptr);
    EXPECT_EQ(view().toneSource()->size(), 4096);

    // Each tone has two columns, its line error and its amplitude error in percent, so three tones
    // make six, and first + 5 is the second column of tone 3.
    ASSERT_EQ(view().model()->columnCount(), first + 6);
    EXPECT_EQ(header(first), "tone 1 at line 100.3: error (lines)");
    EXPECT_EQ(header(first + 5), "tone 3 at line 400.5: error (%)");
    // Each column's smallest error is marked, as the main window's are.
    EXPECT_EQ(stars(), 6);

    // Hamming's row is Measurement::measureTones on Hamming's transform of
    // draw 0, to the bit, estimator by estimator.
    const int hamming = rowOf("Hamming");
    // The expected values are worked out apart from the view: the source is drawn into samples,
    // these are transformed under the Hamming window at the same size of 4096, and the tones are
    // measured against the source's own list.
    std::vector<double> samples;
    sourcespectrum::draw(*view().toneSource(), samples);
    const auto truth = view().toneSource()->tones();
    TFastFourier fft;
    fft.SetSpectrumSize(4096);
    windowedtransform::applyWindow(fft, {TFastFourierWgtWin::fwHamming, {}});
    windowedtransform::transformSamples(fft, samples);
    Measurement measurement;
    // The order here fixes the indices used below: toneRows(0) holds the ratio estimates and
    // toneRows(1) the lobe-fit ones.
    measurement.setEstimators({EstimatorKind::ratio, EstimatorKind::lobeFit});
    measurement.measureTones(fft, truth, int(TFastFourierWgtWin::fwHamming));
    for (const auto& [e, name] : {std::pair{0, "ratio"}, std::pair{1, "lobe-fit"}}) {
        // The model shows one estimator at a time, so the rows are fetched again after each
        // choice.
        view().estimatorBox()->setCurrentText(QString::fromLatin1(name));
        const auto& shown = view().model()->rows().at(std::size_t(hamming)).tones;
        ASSERT_EQ(shown.size(), 3u);
        for (std::size_t t = 0; t < 3; ++t) {
            const ComponentRow& row = measurement.toneRows(std::size_t(e))[t];
            ASSERT_EQ(row.state, ComponentRow::State::Estimated) << name << " " << t;
            EXPECT_EQ(shown[t].error.state, row.state) << name << " " << t;
            // The error is the estimate minus the truth: an estimate of 100.302 for the tone at
            // 100.3 would be +0.002. The comparison has no tolerance, so the view must do the same
            // arithmetic on the same samples.
            EXPECT_EQ(shown[t].error.lineError, row.estimatedLine - row.trueLine) << name << t;
            EXPECT_EQ(shown[t].estimatedAmplitude, row.estimatedAmplitude) << name << " " << t;
        }
        // The strong tone, far from the others, is read close.
        EXPECT_LT(std::abs(shown[0].error.lineError), 0.01) << name;
    }

    // The best pair per tone, named by the tone.
    QTableWidget* best = view().bestTable();
    ASSERT_EQ(best->rowCount(), 3);
    EXPECT_EQ(best->item(1, 0)->text(), "tone 2 at line 130.7");
    EXPECT_FALSE(best->item(1, 1)->text().isEmpty());

    // Fewer tones, fewer columns; none of it ran a cycle.
    type("SourceTonesEdit", QStringLiteral("250.25:0.5"));
    EXPECT_EQ(view().model()->columnCount(), first + 2);
    EXPECT_EQ(view().bestTable()->rowCount(), 1);
    EXPECT_EQ(cycles(), 0);
}

// A field's object name, the text typed into it, and the part of that text which the note has to
// repeat.
struct BadSourceField
{
    const char* field;
    const char* text;
    const char* named;
};

TEST_F(ComparisonSource, TextThatMakesNoSignalIsToldBesideTheFieldsAndChangesNothing)
{
    view().sourceBox()->setCurrentIndex(int(ComparisonView::SignalChoice::toneList));
    ASSERT_EQ(view().sourceNote()->text(), QString());
    // The table, the headings and the source's description are copied while all the fields are
    // valid, and each bad text is checked against these copies.
    const QString table = view().tableText();
    const QStringList heads = headers();
    const std::string description = view().toneSource()->description();
    // N 2048: line 1024 is Nyquist.
    for (const BadSourceField bad : {BadSourceField{"SourceTonesEdit", "100.3:x", "x"},
                                     BadSourceField{"SourceTonesEdit", "1500:1", "1500"},
                                     BadSourceField{"SourceNoiseEdit", "pink", "pink"},
                                     BadSourceField{"SourceQuantiserEdit", "40", "40"},
                                     BadSourceField{"SourceRateEdit", "-5", "-5"},
                                     BadSourceField{"SourceRateEdit", "fast", "fast"}}) {
        const std::string what = std::string(bad.field) + " \"" + bad.text + "\"";
        // The good text is put back at the end of each pass, so a case never starts with the
        // previous one's bad text still in place.
        const QString good = field<QLineEdit>(bad.field)->text();
        type(bad.field, QString::fromLatin1(bad.text));
        EXPECT_TRUE(view().sourceNote()->text().contains(QString::fromLatin1(bad.named)))
            << what << ": " << view().sourceNote()->text().toStdString();
        EXPECT_EQ(view().tableText(), table) << what;
        EXPECT_EQ(headers(), heads) << what;
        // The view keeps its last valid source while a field is wrong, so the columns on show
        // still belong to the signal described.
        EXPECT_EQ(view().toneSource()->description(), description) << what;
        type(bad.field, good);
        EXPECT_EQ(view().sourceNote()->text(), QString()) << what;
        EXPECT_EQ(view().tableText(), table) << what;
    }
    EXPECT_EQ(cycles(), 0);
}

TEST_F(ComparisonSource, TheMainWindowChosenAgainShowsItsColumnsAsBefore)
{
    const QString table = view().tableText();
    const QStringList heads = headers();
    const QString best = view().bestTable()->item(0, 1)->text();
    view().sourceBox()->setCurrentIndex(int(ComparisonView::SignalChoice::toneList));
    // Makes sure the headings did change; otherwise finding them equal again further down would
    // prove nothing.
    ASSERT_NE(headers(), heads);
    view().sourceBox()->setCurrentIndex(int(ComparisonView::SignalChoice::mainWindow));
    EXPECT_EQ(view().tableText(), table);
    EXPECT_EQ(headers(), heads);
    EXPECT_EQ(view().bestTable()->rowCount(), 3);
    EXPECT_EQ(view().bestTable()->item(0, 1)->text(), best);
    EXPECT_FALSE(field<QWidget>("SourceTonesEdit")->isVisible());
    EXPECT_EQ(cycles(), 0);
}

// Two seconds at 48 kHz of a tone of 0.5 at 1000.3 Hz and one of 0.01 at
// 3000 Hz, as floats.
QString twoToneFile(const QTemporaryDir& dir)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("tones.wav"));
    std::vector<double> values;
    const double pi = std::numbers::pi;
    for (int k = 0; k < 96000; ++k)
        values.push_back(0.5 * std::cos(2 * pi * 1000.3 * k / 48000) +
                         0.01 * std::cos(2 * pi * 3000 * k / 48000));
    testsupport::writeSoundFile(path, values);
    return path;
}

TEST_F(ComparisonSource, TheSignalWindowsRecordingIsReadWithoutATruthItsSyntheticSignalWithOne)
{
    const int first = view().model()->firstSignalColumn();
    const QStringList heads = headers();
    // Chosen before the Signal window has anything to show: the note says so and the earlier
    // columns stay, rather than the table going empty.
    view().sourceBox()->setCurrentIndex(int(ComparisonView::SignalChoice::signalWindow));
    EXPECT_TRUE(view().sourceNote()->text().contains("shows nothing yet"));
    EXPECT_EQ(headers(), heads);

    // Declared in the test itself so that the recording stays on disk until the test ends.
    const QTemporaryDir dir;
    recordings().open(twoToneFile(dir));
    SignalView* page = recordings().view();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->tones().size(), 2u);
    // The comparison follows the Signal window.
    ASSERT_EQ(view().model()->columnCount(), first + 4);
    // Named by the frequencies found there.
    EXPECT_EQ(header(first), QStringLiteral("tone 1 at %1 Hz: frequency (Hz)")
                                 .arg(page->tones()[0].frequencyHz, 0, 'f', 3));
    EXPECT_EQ(
        header(first + 3),
        QStringLiteral("tone 2 at %1 Hz: amplitude").arg(page->tones()[1].frequencyHz, 0, 'f', 3));
    EXPECT_TRUE(view().sourceNote()->text().contains("truth is unknown"));
    // The best mark goes to the smallest error in a column, so with no errors there is nothing to
    // mark.
    EXPECT_EQ(stars(), 0);
    EXPECT_EQ(view().bestTable()->item(0, 1)->text(), "truth unknown");
    const auto& blackmanHarris = view().model()->rows().at(std::size_t(rowOf("Blackman-Harris")));
    ASSERT_EQ(blackmanHarris.tones.size(), 2u);
    ASSERT_EQ(blackmanHarris.tones[0].error.state, ComponentRow::State::Estimated);
    // A line number times the rate over the size gives hertz. One line is 48000 / 4096, about
    // 11.72 Hz, so the tolerance of 0.01 Hz is less than a thousandth of a line.
    EXPECT_NEAR(blackmanHarris.tones[0].estimatedLine * 48000 / 4096, 1000.3, 0.01);
    EXPECT_NEAR(blackmanHarris.tones[0].estimatedAmplitude, 0.5, 1e-3);
    const ComparisonModel& model = *view().model();
    EXPECT_EQ(model.plainText(rowOf("Blackman-Harris"), first),
              QString::number(blackmanHarris.tones[0].estimatedLine * 48000 / 4096, 'f', 3));

    // A synthetic signal there is known: errors, and the best marked.
    ASSERT_TRUE(page->newSynthetic());
    ASSERT_EQ(view().model()->columnCount(), first + 2);
    EXPECT_TRUE(header(first).endsWith(": error (lines)")) << header(first).toStdString();
    EXPECT_EQ(view().sourceNote()->text(), QString());
    EXPECT_EQ(stars(), 2);
    EXPECT_EQ(cycles(), 0);
}

} // namespace
