// BenchLink: all that the views beside the main window and the command line
// may know of it. They read what its controls mean, the samples of its last
// cycle and the window its engine applies; they ask for files through its
// export folder and dialogs; they hear when a cycle ends. The command line
// also sets the controls as a user would and reads the charts it exports.
// No one outside the main window holds the form itself, so a view can be
// built on any bench, and the form can change its controls freely.
//
// The main window owns its link (TForm1::link()); a view keeps a reference
// and must not outlive the window.
#pragma once

#include "benchcore/benchsettings.h"
#include "fourier/fastfourier.h"
#include "fourier/windowspec.h"

#include <QObject>
#include <QString>

#include <span>
#include <string>

class ExportDialogs;
class TRChart;

// What a caller asks the bench to show: the sliders' meanings, the spectrum
// type's row, the log axis, and any window, also one the list does not
// offer (then applied as the engine's user-defined window).
struct BenchRequest
{
    int noise = 0;
    int harmonic = 0;
    int specType = 0;
    bool logY = false;
    fourier::WindowSpec window;
};

class BenchLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // What the controls mean now.
    virtual BenchSettings settings() const = 0;
    // The real samples the last cycle transformed, x_1 .. x_N before
    // weighting; empty before the first cycle. Valid until the next cycle.
    virtual std::span<const double> lastSamples() const = 0;
    // The same samples as the last cycle weighted and transformed them, bit
    // for bit; empty before the first cycle. Valid until the next cycle.
    virtual std::span<const double> lastWeightedSamples() const = 0;
    // The engine, as the last cycle left it: its size, its window (a user
    // window's weights included) and its spectrum.
    virtual const TFastFourier& engine() const = 0;

    // Where file dialogs open (the last folder chosen, at first the user's
    // documents), and how they ask.
    virtual QString exportFolder() const = 0;
    virtual ExportDialogs& dialogs() const = 0;

    // Sets the controls as the user would, each handler running its cycle,
    // so the window then shows what request names.
    virtual void apply(const BenchRequest& request) = 0;
    // Puts the noise generator back to its start value and runs one cycle:
    // the first cycle a user with these settings would see.
    virtual void runFirstCycle() = 0;
    // The signal and the spectrum chart, and a chart's drawn data as the
    // context menu's "Export Data…" writes it.
    virtual TRChart& inputChart() const = 0;
    virtual TRChart& spectrumChart() const = 0;
    virtual std::string chartData(const TRChart& chart) const = 0;

signals:
    // At the end of every cycle, once the main window shows it.
    void cycleFinished();
    // The user asked for the window comparison (F3, the charts' menus).
    void comparisonRequested();
    // The user asked to open a recording (the charts' menus).
    void recordingRequested();
};
