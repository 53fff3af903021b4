// The Accuracy page on a tone list, on the real main window: choosing the
// list shows its fields and choosing the main window's signal again gives
// the page as it was, bad text is named beside its field and runs nothing,
// and a run's table, component list and CSV are those of fftbench accuracy
// given the same settings on the command line, byte for byte.
#include "accuracy/accuracymodel.h"
#include "accuracy/accuracypage.h"
#include "comparison/comparisonview.h"
#include "frmfft/exportactions.h"
#include "studies/accuracystudy.h"
#include "tests/comparison/comparefixture.h"
#include "tests/support/namedcase.h"
#include "widgetkit/rangefield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using testsupport::PrintTo;

// An upper bound of two minutes, used both for a run on the page and for the fftbench process.
// Both waits return as soon as the work is done, so the length costs time only when something
// hangs.
constexpr int kToneRunMs = 120000;

// Answers the save dialog with one path.
class SavingDialogs : public ExportDialogs
{
public:
    // The error list is shared because the export actions take ownership of this object: the test
    // keeps its own reference and can still read the messages after handing the dialogs over.
    SavingDialogs(QString path, std::shared_ptr<QStringList> errors)
        : m_path(std::move(path)), m_errors(std::move(errors))
    {
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        // Parent, caption, suggested name and filter are all ignored, so no modal dialog opens to
        // block the test.
        return m_path;
    }
    void showError(QWidget*, const QString&, const QString& text) override { *m_errors << text; }

private:
    QString m_path;
    std::shared_ptr<QStringList> m_errors;
};

class AccuracyTonesTest : public CompareFixture
{
protected:
    // Opens the comparison on the first call and gives the same page afterwards, so a test or
    // helper may call it at any point. The tab has to be made current, since isVisible() is false
    // for the children of a hidden tab and the field checks rely on it.
    AccuracyPage& page()
    {
        if (!comparisonView()) {
            openComparison();
            ComparisonView& view = *comparisonView();
            view.tabs()->setCurrentWidget(view.accuracyPage());
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        }
        return *comparisonView()->accuracyPage();
    }

    // Replaces a field's text as a user does: select all, type.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        // keyClicks with an empty string sends no key at all and would leave the old text selected
        // but in place, hence the Delete key.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
        // Fails if the field refused or altered a keystroke. An ASSERT in a helper returns from
        // the helper only, so the calling test goes on with the failure recorded.
        ASSERT_EQ(field->text(), text);
    }

    void chooseToneList()
    {
        // The click lands 6 pixels from the left edge, on the indicator. A radio button stretched
        // by its layout can be wider than the area that reacts to the mouse, and a click at its
        // centre might then miss.
        QTest::mouseClick(page().toneSignalButton(), Qt::LeftButton, {},
                          QPoint(6, page().toneSignalButton()->height() / 2));
        ASSERT_TRUE(page().toneSignalButton()->isChecked());
    }

    // Sets each box either way, so the selection the page starts with does not matter. Names must
    // equal the box labels exactly; one that matches no box is passed over without a failure.
    void chooseWindows(const QStringList& names)
    {
        for (QCheckBox* box : page().windowBoxes())
            box->setChecked(names.contains(box->text()));
    }

    bool runToEnd()
    {
        QTest::mouseClick(page().startButton(), Qt::LeftButton);
        // If the run never started, the wait below would see running() false and return true at
        // once, so this check is what reports a refused start, with the page's note as the reason.
        EXPECT_TRUE(page().running()) << page().note()->text().toStdString();
        // qWaitFor keeps handling events while it waits, which lets the page make progress and
        // stay responsive. It gives false when the limit passes first.
        return QTest::qWaitFor([&] { return !page().running(); }, kToneRunMs);
    }

    // The results as the page's "Export CSV…" writes them.
    QByteArray exported()
    {
        // The folder and its file are deleted when this function returns, so the contents are read
        // into the returned array before then.
        QTemporaryDir folder;
        auto errors = std::make_shared<QStringList>();
        const QString path = folder.filePath(QStringLiteral("study.csv"));
        // The page's export button goes through the main window's export actions, so the dialogs
        // are replaced there, and before the click that asks for a path.
        form().exportActions().setDialogs(std::make_unique<SavingDialogs>(path, errors));
        QTest::mouseClick(page().exportButton(), Qt::LeftButton);
        EXPECT_TRUE(errors->isEmpty()) << errors->join(' ').toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

// fftbench with args, as a user's script runs it; its standard output.
QByteArray commandLine(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY the program cannot reach an X server, so the run shows that the command
    // works from a plain script.
    env.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(FFTBENCH_EXE), args);
    EXPECT_TRUE(process.waitForFinished(kToneRunMs)) << args.join(' ').toStdString();
    // Standard output and standard error are separate channels in QProcess by default, so messages
    // do not mix into the CSV. The error text is read only if this check fails.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

TEST_F(AccuracyTonesTest, TheToneListShowsItsFieldsAndTheMainWindowsSignalThePageAsItWas)
{
    AccuracyPage& p = page();
    EXPECT_TRUE(p.benchSignalButton()->isChecked());
    EXPECT_FALSE(p.tonesField()->isVisible());
    EXPECT_EQ(p.singleButton()->text(), QStringLiteral("The main window's"));
    EXPECT_TRUE(p.startButton()->isEnabled());
    chooseToneList();
    for (QLineEdit* field :
         {p.tonesField(), p.noiseModelField(), p.quantizeField(), p.sizeField(), p.rateField()})
        EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(p.noiseModelField()->text(), QStringLiteral("none"));
    EXPECT_EQ(p.sizeField()->text(), QStringLiteral("2048"));
    EXPECT_EQ(p.rateField()->text(), QStringLiteral("1000"));
    EXPECT_EQ(p.singleButton()->text(), QStringLiteral("The list's noise model"));
    // An empty list is no list.
    EXPECT_FALSE(p.startButton()->isEnabled());
    EXPECT_TRUE(p.note()->text().startsWith(QStringLiteral("Tones: ")))
        << p.note()->text().toStdString();
    type(p.tonesField(), QStringLiteral("100.3:1"));
    EXPECT_TRUE(p.startButton()->isEnabled()) << p.note()->text().toStdString();
    EXPECT_EQ(p.toneSource(), (StudySource{"100.3:1", "none", "", 2048, 1000}));

    QTest::mouseClick(p.benchSignalButton(), Qt::LeftButton, {},
                      QPoint(6, p.benchSignalButton()->height() / 2));
    EXPECT_FALSE(p.tonesField()->isVisible());
    EXPECT_EQ(p.singleButton()->text(), QStringLiteral("The main window's"));
    // With the main window's signal chosen, the list's fields have no say: text that would stop a
    // tone list run neither disables Start nor leaves a note.
    type(p.tonesField(), QStringLiteral("bad"));
    EXPECT_TRUE(p.startButton()->isEnabled());
    EXPECT_TRUE(p.note()->text().isEmpty());
}

struct BadField
{
    const char* name;
    // A function and not a pointer, because the table of cases is built before any page exists;
    // each test looks its field up on its own page.
    std::function<QLineEdit*(AccuracyPage&)> field;
    const char* text;
    // Whether a sweep is chosen before the bad text is typed, since a noise model can be right for
    // a single run and wrong for a sweep.
    bool sweep;
    // What the label beside the field and the note say.
    const char* says;
};

class AccuracyToneFields : public AccuracyTonesTest, public testing::WithParamInterface<BadField>
{
};

TEST_P(AccuracyToneFields, BadTextIsNamedBesideItsFieldAndRunsNothing)
{
    const BadField bad = GetParam();
    AccuracyPage& p = page();
    chooseToneList();
    // Every case starts from a list and a noise model that both modes accept, so once Start is
    // seen enabled, only the one field changed afterwards can disable it.
    type(p.tonesField(), QStringLiteral("100.3:1,300.7:0.5"));
    type(p.noiseModelField(), QStringLiteral("uniform:10"));
    // Exactly one of the two calls passes true, and that one settles the choice: in an exclusive
    // group, unchecking the checked button has no effect by itself.
    p.sweepButton()->setChecked(bad.sweep);
    p.singleButton()->setChecked(!bad.sweep);
    ASSERT_TRUE(p.startButton()->isEnabled()) << p.note()->text().toStdString();
    QLineEdit* field = bad.field(p);
    type(field, QString::fromUtf8(bad.text));
    EXPECT_FALSE(p.startButton()->isEnabled());
    const QString problem = p.fieldProblem(field);
    EXPECT_TRUE(problem.contains(QString::fromUtf8(bad.says))) << problem.toStdString();
    EXPECT_TRUE(p.note()->text().contains(problem)) << p.note()->text().toStdString();
    QTest::mouseClick(p.startButton(), Qt::LeftButton);
    // A click on a disabled button does nothing, so start() is also called directly to show that
    // the page itself refuses the run.
    p.start();
    EXPECT_FALSE(p.running());
    EXPECT_TRUE(p.results().empty());
    for (QLineEdit* other :
         {p.tonesField(), p.noiseModelField(), p.quantizeField(), p.sizeField(), p.rateField()})
        if (other != field) {
            EXPECT_TRUE(p.fieldProblem(other).isEmpty()) << p.fieldProblem(other).toStdString();
        }
}

// The fields not under test keep valid values. At the default size of 2048 the highest line is
// 1024, so 1500 is out of range, and 1000 falls between the powers 512 and 1024.
INSTANTIATE_TEST_SUITE_P(
    Table, AccuracyToneFields,
    testing::Values(
        BadField{"ToneWithoutAmplitude", [](AccuracyPage& p) { return p.tonesField(); }, "100.3",
                 false, "100.3"},
        BadField{"ToneBeyondNyquist", [](AccuracyPage& p) { return p.tonesField(); }, "1500:1",
                 false, "tone 1 lies at line 1500"},
        BadField{"NoiseModel", [](AccuracyPage& p) { return p.noiseModelField(); }, "pink:1", false,
                 "pink:1"},
        BadField{"Quantiser", [](AccuracyPage& p) { return p.quantizeField(); }, "30", false, "30"},
        BadField{"SizeNotAPowerOfTwo", [](AccuracyPage& p) { return p.sizeField(); }, "1000", false,
                 "1000"},
        BadField{"Rate", [](AccuracyPage& p) { return p.rateField(); }, "-5", false,
                 "\u201c-5\u201d is not a sample rate above 0 Hz"},
        BadField{"SweepOfGaussianNoise", [](AccuracyPage& p) { return p.noiseModelField(); },
                 "gaussian:0.1", true, "A sweep of a tone list varies the range N of uniform:N"}),
    testsupport::CaseName());

// The settings are kept as text, so one spelling is both typed into the page and passed to the
// command line.
struct AgreeCase
{
    const char* name;
    const char* tones;
    const char* noise;
    // An empty string means no quantiser: the field is left empty and the option is left off the
    // command.
    const char* quantize;
    const char* size;
    const char* rate;
    bool sweep;
};

class AccuracyToneAgreement : public AccuracyTonesTest,
                              public testing::WithParamInterface<AgreeCase>
{
};

// The page and fftbench accuracy, given the same list, windows, estimators,
// draws and seed, write the same CSV to the byte; the table and the chart's
// component list name the tones as the records do.
TEST_P(AccuracyToneAgreement, ThePagesCsvIsTheCommandLines)
{
    const AgreeCase c = GetParam();
    AccuracyPage& p = page();
    chooseToneList();
    type(p.tonesField(), QString::fromLatin1(c.tones));
    type(p.noiseModelField(), QString::fromLatin1(c.noise));
    type(p.quantizeField(), QString::fromLatin1(c.quantize));
    type(p.sizeField(), QString::fromLatin1(c.size));
    type(p.rateField(), QString::fromLatin1(c.rate));
    chooseWindows({QStringLiteral("Hamming"), QStringLiteral("Blackman-Harris")});
    // Box 6 is the lobe-fit estimator. The ratio estimator is already ticked when the page opens,
    // which is why the command names both.
    p.estimatorBoxes()[6]->setChecked(true);
    type(p.drawsField(), QStringLiteral("32"));
    type(p.seedField(), QStringLiteral("21"));
    if (c.sweep) {
        QTest::mouseClick(p.sweepButton(), Qt::LeftButton, {},
                          QPoint(6, p.sweepButton()->height() / 2));
        // From 10 to 30 in steps of 20 gives the two levels 10 and 30, hence two results below,
        // and matches 10:30:20 on the command line.
        type(p.fromField(), QStringLiteral("10"));
        type(p.toField(), QStringLiteral("30"));
        type(p.stepField(), QStringLiteral("20"));
    }
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(p.results().size(), c.sweep ? 2u : 1u);

    QStringList args{"accuracy",
                     "--tones",
                     c.tones,
                     "--noise-model",
                     c.noise,
                     "--size",
                     c.size,
                     "--rate",
                     c.rate,
                     "--windows",
                     "Hamming,Blackman-Harris",
                     "--estimators",
                     "ratio,lobe-fit",
                     "--draws",
                     "32",
                     "--seed",
                     "21"};
    if (*c.quantize)
        args << "--quantize" << c.quantize;
    if (c.sweep)
        args << "--noise-levels"
             << "10:30:20";
    const QByteArray expected = commandLine(args);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(exported().toStdString(), expected.toStdString());

    const AccuracyModel& model = *p.model();
    const QList<QByteArray> lines = expected.trimmed().split('\n');
    // The table shows the last noise level only, which is the end of the CSV. With 8 table rows
    // and 17 lines, say, it starts at line index 9. Trimming first matters: a final newline would
    // add an empty entry and shift each row by one.
    const qsizetype lastLevel = lines.size() - model.rowCount();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QList<QByteArray> cells = lines[lastLevel + row].split(',');
        EXPECT_EQ(model.index(row, 2).data().toString(), QString::fromUtf8(cells[5]));
    }
    ASSERT_GT(p.componentBox()->count(), 0);
    EXPECT_EQ(p.componentBox()->itemText(0), model.index(0, 2).data().toString());
}

INSTANTIATE_TEST_SUITE_P(Table, AccuracyToneAgreement,
                         testing::Values(AgreeCase{"GaussianAndQuantiser",
                                                   "100.3:1,1000hz:0.25:random,300.7:0.5:45",
                                                   "gaussian:0.01", "12:2", "4096", "8000", false},
                                         AgreeCase{"SweepOfUniformNoise", "100.3:1,1000hz:0.25",
                                                   "uniform:50", "", "2048", "8000", true}),
                         testsupport::CaseName());

} // namespace
