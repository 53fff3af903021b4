// ComparisonView: the "Window Comparison" view. It sets the bench's eight
// weighting windows (and any the user adds) side by side: their shapes and frequency
// responses overlaid in two charts, a sortable table of their figures of
// merit, and how well each would have measured the main window's last
// signal. All of this is the "Windows" tab; the "Accuracy" tab is the Monte
// Carlo study of the windows' estimates (AccuracyPage).
//
// A top-level view of its own (Qt::Window) owned by the widget it is
// opened from, resizable and laid out by Qt. Closing it (or Ctrl+W) hides it; it keeps
// its list and settings for the next time it is opened. It only reads the
// bench (its samples, settings and engine, through BenchLink) and never runs
// a cycle or draws noise.
//
// The "on this signal" columns follow every cycle while the view is
// shown, coalesced: a cycle only marks them stale and starts a zero-timer,
// so however many cycles run before the event loop gets back, one update
// follows. Hidden, the view catches up when it is shown again.
//
// The "on this signal" columns read, by the Signal box's choice, the main
// window's last cycle (at first; the columns, texts and bits as they always
// were), a tone list typed beside the box (with its noise model, quantiser,
// N and rate: draw 0 of seed 0, as fftbench measure --tones synthesises it),
// or what the Signal window shows: its synthetic signal, whose tones are
// known, or a recording's segment, whose truth is not: there the columns
// show each window's reading of the tones the Signal window found, and no
// best marks. Text that makes no signal is told in the note beside the
// fields and changes nothing.
//
// The table keeps the windows' names in sight when scrolled sideways
// (FrozenColumnTable). The main window's weighting is marked "(main window)"
// under the name the main window gives it: the weighting "None" (nothing
// selected, as at start) weights like Rectangle, whose entry then reads
// "None (main window)" in the list, the table and the legends.
#pragma once

#include "comparison/comparisonmodel.h"
#include "estimation/signalcomparison.h"
#include "fourier/windowspec.h"
#include "rchart/rcolor.h"
#include "sources/signalsource.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class AccuracyPage;
class QLineEdit;
class RecordingOpener;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QTableWidget;
class BenchLink;
class TRChart;
class WindowAdder;

class ComparisonView : public QWidget
{
    Q_OBJECT
public:
    // Windows shown in the charts at once.
    static constexpr int kMaxShown = 4;

    // bench and owner must outlive the view; owner parents it. recordings,
    // if given, opens the Signal window the Signal box may read; it must
    // outlive the view.
    ComparisonView(BenchLink& bench, QWidget* owner, RecordingOpener* recordings = nullptr);
    ~ComparisonView() override;

    TRChart* shapeChart() const { return m_shapeChart; }
    TRChart* responseChart() const { return m_responseChart; }
    // The response chart's half range in lines: 4, 16, 64 or N/2.
    QComboBox* rangeBox() const { return m_rangeBox; }
    // One checkable item per listed window, in list order; checked means
    // shown in the charts.
    QListWidget* windowList() const { return m_list; }
    QPushButton* removeButton() const { return m_removeButton; }
    // Family, parameter and Add: asks for a designed window, listed at the
    // end, removable, and shown in the charts while a colour is free.
    WindowAdder* adder() const { return m_adder; }
    // Why the last request was refused (or only partly met), or empty.
    QLabel* note() const { return m_note; }
    QTableView* table() const { return m_table; }
    // "Windows" (all of the above) and "Accuracy".
    QTabWidget* tabs() const { return m_tabs; }
    AccuracyPage* accuracyPage() const { return m_accuracyPage; }
    ComparisonModel* model() const { return m_model; }
    // The estimator of the "on this signal" columns (item data: the
    // EstimatorKind as int); ratio, the panel's, at first.
    QComboBox* estimatorBox() const { return m_estimatorBox; }
    // Per component of the last signal: the (window, estimator) pair that
    // placed it nearest its true line, over every listed window and every
    // estimator, with its errors.
    QTableWidget* bestTable() const { return m_bestTable; }
    // What the "on this signal" columns read (SignalChoice's order).
    enum class SignalChoice { mainWindow, toneList, signalWindow };
    QComboBox* sourceBox() const { return m_sourceBox; }
    // Why the source chosen is not shown, or what it shows instead.
    QLabel* sourceNote() const { return m_sourceNote; }
    // The tone list's source as last applied; null before.
    const signalsource::ToneSource* toneSource() const { return m_toneSource.get(); }

    // The table in its shown order as tab-separated text: a header row, then
    // one line per window; cells as shown, without the best mark.
    QString tableText() const;
    // Puts tableText() on the clipboard (Ctrl+C in this view).
    void copyTable();

    // "On this signal" updates run so far.
    int signalUpdates() const { return m_signalUpdates; }
    // Whether a cycle has ended since the last update.
    bool signalStale() const { return m_stale; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Entry;

    void buildCharts();
    QWidget* buildListPanel();
    void buildTable();
    void listBenchWindows();
    Entry entryOf(const fourier::WindowSpec& spec) const;
    void addDesigned(const fourier::WindowSpec& spec);
    void addEntry(Entry entry, bool shown);
    void cycleFinished();
    void refreshSignal();
    void refreshList();
    void refreshBest();
    QWidget* buildSourceRow();
    SignalChoice source() const;
    void sourceChosen();
    // Reads the chosen source again and measures it under every window;
    // false (nothing changed, the note saying why) when it gives no signal.
    bool applySource();
    bool readToneList(std::vector<double>& samples, std::vector<signalsource::TrueTone>& tones,
                      double& hertzPerLine);
    bool readSignalWindow(std::vector<double>& samples, std::vector<signalsource::TrueTone>& tones,
                          double& hertzPerLine, bool& truthKnown);
    std::vector<AppliedWindow> appliedWindowsAt(int N) const;
    void itemChanged(QListWidgetItem* item);
    void removeSelected();
    void redrawCharts();
    void showLegends();
    static TColor colourOf(const Entry& entry);
    void drawShapes();
    void drawResponses();
    std::vector<AppliedWindow> appliedWindows() const;
    int benchWeightingEntry() const;
    QString benchWeightingName() const;
    QString shownName(std::size_t entry) const;
    int freeColour() const;

    BenchLink& m_bench;
    int m_size;
    std::vector<Entry> m_entries;
    SignalComparison m_comparison;
    // The other sources' readings, at their N; the main window's stay in
    // m_comparison with the windows' figures.
    SignalComparison m_sourceComparison;
    std::unique_ptr<signalsource::ToneSource> m_toneSource;
    RecordingOpener* m_recordings = nullptr;
    // The source's columns are shown (and follow the list and estimator).
    bool m_sourceShown = false;
    QComboBox* m_sourceBox = nullptr;
    QWidget* m_toneFields = nullptr;
    QLineEdit* m_tonesEdit = nullptr;
    QLineEdit* m_noiseEdit = nullptr;
    QLineEdit* m_quantiserEdit = nullptr;
    QComboBox* m_sizeBox = nullptr;
    QLineEdit* m_rateEdit = nullptr;
    QLabel* m_sourceNote = nullptr;
    ComparisonModel* m_model;
    QSortFilterProxyModel* m_sorted;
    TRChart* m_shapeChart = nullptr;
    TRChart* m_responseChart = nullptr;
    QComboBox* m_rangeBox = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_removeButton = nullptr;
    WindowAdder* m_adder = nullptr;
    QLabel* m_note = nullptr;
    QTableView* m_table = nullptr;
    QComboBox* m_estimatorBox = nullptr;
    QTableWidget* m_bestTable = nullptr;
    QTabWidget* m_tabs = nullptr;
    AccuracyPage* m_accuracyPage = nullptr;
    QTimer m_pending;
    bool m_stale = true;
    bool m_columnsFitted = false;
    int m_signalUpdates = 0;
    // The entry applying the main window's weighting (-1: none) and the
    // main window's name for it, as of the last update.
    int m_benchEntry = -1;
    QString m_benchName;
};
