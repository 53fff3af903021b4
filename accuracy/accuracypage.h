// AccuracyPage: the window comparison's "Accuracy" page. It runs a Monte
// Carlo accuracy study (studies/accuracystudy.h) of the chosen windows at
// the main window's current noise level and harmonic, or a sweep over noise
// levels (studies/accuracysweep.h); or the same of a tone list typed in its
// fields (its noise model, quantiser, N and rate, as the command line takes
// them; a sweep then varies the range of its uniform model), and shows the result as a table
// (Ctrl+C copies it as tab-separated text, "Export CSV…" saves its records) and a chart of
// frequency RMSE against the noise level or the SNR, beside the bound (sweepchart.h).
//
// The page builds its controls, checks the fields and wires them; the run
// is a StudyRun's, the chart sweepchart's, the file studyexport's.
//
// The page reads the bench's settings() once, at Start, and never changes
// the main window: it runs no cycle and draws no noise of the main window's
// generator. The work runs on the study's own threads, all cores but one,
// so the main window keeps a core; the GUI thread only polls progress() on a
// timer and takes the results the workers post to it.
//
// Fields are checked as they change: a value out of range or an unknown
// window name is named in the note, and Start stays disabled until it is
// put right. Closing the view the page is in (HideWatcher) cancels a run
// and joins its threads, as does destroying the page.
#pragma once

#include "studies/accuracystudy.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class AccuracyModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class RangeField;
class BenchLink;
class StudyRun;
class TRChart;

class AccuracyPage : public QWidget
{
    Q_OBJECT
public:
    // Progress polls per second at least: the timer's interval in ms.
    static constexpr int kPollMs = 100;

    // bench must outlive the page.
    AccuracyPage(BenchLink& bench, QWidget* parent);
    ~AccuracyPage() override;

    // The signal studied: the main window's (checked at first; the page is
    // then as it always was) or the tone list of the fields below.
    QRadioButton* benchSignalButton() const { return m_benchSignal; }
    QRadioButton* toneSignalButton() const { return m_toneSignal; }
    // The tone list's fields, shown while it is chosen: the list, the noise
    // model (none at first), the quantiser (empty for none), N (2048) and
    // the sample rate in Hz (1000).
    QLineEdit* tonesField() const { return m_sourceFields[kTones].edit; }
    QLineEdit* noiseModelField() const { return m_sourceFields[kNoiseModel].edit; }
    QLineEdit* quantizeField() const { return m_sourceFields[kQuantize].edit; }
    QLineEdit* sizeField() const { return m_sourceFields[kSize].edit; }
    QLineEdit* rateField() const { return m_sourceFields[kRate].edit; }
    // What the label beside a tone-list field says is wrong with it; empty
    // when nothing is.
    QString fieldProblem(const QLineEdit* field) const;
    // The tone list the fields describe, or empty while any is wrong.
    std::optional<StudySource> toneSource() const;

    // One box per bench window, in list order, all checked at first.
    const std::vector<QCheckBox*>& windowBoxes() const { return m_windowBoxes; }
    // One box per estimator, in kEstimatorKinds' order; ratio checked at
    // first. The study measures every chosen window with every checked one.
    const std::vector<QCheckBox*>& estimatorBoxes() const { return m_estimatorBoxes; }
    // More windows by name, comma separated (fourier::parseWindowSpec).
    QLineEdit* moreWindows() const { return m_moreWindows; }
    RangeField* drawsField() const { return m_draws; }
    RangeField* seedField() const { return m_seed; }
    RangeField* fromField() const { return m_from; }
    RangeField* toField() const { return m_to; }
    RangeField* stepField() const { return m_step; }
    QRadioButton* singleButton() const { return m_single; }
    QRadioButton* sweepButton() const { return m_sweepButton; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* exportButton() const { return m_export; }
    QProgressBar* progressBar() const { return m_progress; }
    // Why the input or the last run was refused, or how the run ended.
    QLabel* note() const { return m_note; }
    QTableView* table() const { return m_table; }
    AccuracyModel* model() const { return m_model; }
    TRChart* sweepChart() const { return m_chart; }
    // The plotted component: the results' components, by index.
    QComboBox* componentBox() const { return m_componentBox; }
    // The chart's X axis: the noise level, or the component's SNR in dB
    // (item data: sweepchart::Axis).
    QComboBox* axisBox() const { return m_axisBox; }

    bool running() const;
    // Results of the last run so far: one for a study, one per finished
    // level for a sweep. The table shows the last.
    const std::vector<StudyResult>& results() const;

    // What is wrong with the fields, or empty.
    QString inputProblem() const;
    // The chosen windows: the checked boxes, then the typed names. Throws
    // std::invalid_argument with the parser's message for an unknown name.
    std::vector<fourier::WindowSpec> windows() const;

    void start();
    void cancel();
    // Puts the table's text on the clipboard (Ctrl+C on this page).
    void copyTable();
    // Asks for a path and saves the results' records as CSV.
    void exportCsv();

private:
    enum SourceField { kTones, kNoiseModel, kQuantize, kSize, kRate, kSourceFields };
    struct SourceEntry
    {
        QLineEdit* edit = nullptr;
        QLabel* problem = nullptr;
    };

    QWidget* buildSettings();
    QWidget* buildSource();
    // The tone list as typed, unchecked.
    StudySource typedSource() const;
    // The problem of each tone-list field, empty where there is none.
    std::array<QString, kSourceFields> sourceProblems() const;
    QWidget* buildWindowBoxes();
    QWidget* buildEstimatorBoxes();
    std::vector<EstimatorKind> estimators() const;
    QWidget* buildRunControls();
    QWidget* buildResults();
    void connectFields();
    void refreshInputs();
    StudySettings studySettings() const;
    void launch(const StudySettings& settings);
    void becomeIdle(const QString& outcome);
    void pollProgress();
    void showLastResult();
    void fillComponents(const StudyResult& result);
    void drawChart();

    BenchLink& m_bench;
    QRadioButton* m_benchSignal = nullptr;
    QRadioButton* m_toneSignal = nullptr;
    QWidget* m_toneFields = nullptr;
    std::array<SourceEntry, kSourceFields> m_sourceFields{};
    std::vector<QCheckBox*> m_windowBoxes;
    std::vector<QCheckBox*> m_estimatorBoxes;
    QLineEdit* m_moreWindows = nullptr;
    RangeField* m_draws = nullptr;
    RangeField* m_seed = nullptr;
    RangeField* m_from = nullptr;
    RangeField* m_to = nullptr;
    RangeField* m_step = nullptr;
    QRadioButton* m_single = nullptr;
    QRadioButton* m_sweepButton = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_export = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_note = nullptr;
    QTableView* m_table = nullptr;
    AccuracyModel* m_model = nullptr;
    TRChart* m_chart = nullptr;
    QComboBox* m_componentBox = nullptr;
    QComboBox* m_axisBox = nullptr;

    StudyRun* m_run;
    QTimer m_poll;
};
