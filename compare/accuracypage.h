// AccuracyPage: the window comparison's "Accuracy" page. It runs a Monte
// Carlo accuracy study (analysis/accuracystudy.h) of the chosen windows at
// the main window's current noise range and harmonic, or a sweep over noise
// ranges (analysis/accuracysweep.h), and shows the result as a table (Ctrl+C
// copies it as tab-separated text, "Export CSV…" saves its records) and the
// sweep as a chart of frequency RMSE against noise range, beside the bound.
//
// The page reads the bench's settings() once, at Start, and never changes
// the main window: it runs no cycle and draws no noise of the main window's
// generator. The work runs on the study's own threads, all cores but one,
// so the main window keeps a core; the GUI thread only polls progress() on a
// timer and takes the results the workers post to it.
//
// Fields are checked as they change: a value out of range or an unknown
// window name is named in the note, and Start stays disabled until it is
// put right. Hiding the window the page is in (closing the comparison)
// cancels a run and joins its threads, as does destroying the page.
#pragma once

#include "analysis/accuracystudy.h"
#include "analysis/accuracysweep.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>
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

    // One box per bench window, in list order, all checked at first.
    const std::vector<QCheckBox*>& windowBoxes() const { return m_windowBoxes; }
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

    bool running() const { return m_study || m_sweep; }
    // Results of the last run so far: one for a study, one per finished
    // level for a sweep. The table shows the last.
    const std::vector<StudyResult>& results() const { return m_results; }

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

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSettings();
    QWidget* buildWindowBoxes();
    QWidget* buildRunControls();
    QWidget* buildResults();
    void connectFields();
    void refreshInputs();
    StudySettings studySettings() const;
    void launch(StudySettings settings);
    void launchStudy();
    void launchSweep();
    // Posts work to the GUI thread; dropped when the run is no longer current.
    template <class Work> void post(int generation, Work work);
    void studyDone();
    void levelDone(StudyResult result);
    void sweepDone();
    void stop();
    void becomeIdle(const QString& outcome);
    void pollProgress();
    StudyProgress progressNow() const;
    void showResult(const StudyResult& result);
    void fillComponents(const StudyResult& result);
    void drawChart();
    void fitChart(double low, double high);
    QString suggestedPath() const;

    BenchLink& m_bench;
    std::vector<QCheckBox*> m_windowBoxes;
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

    std::unique_ptr<AccuracyStudy> m_study;
    std::unique_ptr<AccuracySweep> m_sweep;
    // Counts runs; work posted by an earlier run finds it moved on.
    int m_generation = 0;
    // The running study's seed and draws: the fields may change meanwhile.
    std::uint64_t m_runSeed = 0;
    int m_runDraws = 0;
    std::vector<StudyResult> m_results;
    QTimer m_poll;
    QElapsedTimer m_clock;
    QObject* m_watchedWindow = nullptr;
};
