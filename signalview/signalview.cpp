// SignalView reacting: opening a recording or a synthetic signal, the
// Source box, fields applied when done, and a refresh worked out in full
// before any of it is shown (a failure leaves the view as it was).
#include "signalview/signalview.h"
#include "signalview/signalviewparts.h"

#include "converter/averagefigures.h"
#include "converter/sourcespectrum.h"
#include "fourier/windowspec.h"
#include "sources/heldrecording.h"
#include "sources/recordingspectrum.h"
#include "sources/signalsource.h"
#include "sources/spectrumaverage.h"
#include "widgetkit/exportdialogs.h"
#include "widgetkit/tonesourcetext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace signalviewparts;

namespace {

// Also heads the errors of a later refresh() of a recording already open, not only those of
// opening one.
const QString kTitle = QStringLiteral("Open Recording");

const QString kSyntheticTitle = QStringLiteral("Synthetic Signal");

const QString kWindowTitle = QStringLiteral("Window");

// Averages of more segments than this show a progress dialog.
constexpr std::size_t kQuietSegments = 16;

// The progress bar is drawn again at most this often: each drawing costs
// about as much as a short segment's transform, and the eye sees no more.
constexpr int kProgressRepaintMs = 50;

// Windows whose tables and average are kept: a user compares two or three.
constexpr std::size_t kKeptWindows = 3;

// The entry of kept for which matches answers true, moved to the front; or
// a new one made by make at the front, the least recently used dropped past
// kKeptWindows. make may throw, and then kept stays as it was.
template <typename Entry, typename Matches, typename Make>
Entry& kept(std::vector<Entry>& kept, Matches matches, Make make)
{
    // The returned reference is to an element of the vector, so it holds only until the next call
    // on the same list. The callers therefore hand out what the entry's unique_ptr points to,
    // which stays in place when entries move.
    auto found = std::ranges::find_if(kept, matches);
    if (found == kept.end()) {
        // Made before the list is touched: if make() throws, nothing has been inserted or dropped.
        Entry made = make();
        kept.insert(kept.begin(), std::move(made));
        if (kept.size() > kKeptWindows)
            kept.pop_back();
    } else {
        // Moves the entry found to the front and keeps the order of the others: A B C with C found
        // becomes C A B, so B is the next to be dropped.
        std::rotate(kept.begin(), found, found + 1);
    }
    return kept.front();
}

// A DynamicFigures that says why for every figure, for settings the
// analysis refused.
DynamicFigures refused(const std::string& why)
{
    DynamicFigures f;
    f.failure = why;
    // Each figure gets the reason separately, because each is shown by itself; a figure added to
    // DynamicFigures has to be added here too.
    for (Figure* figure :
         {&f.fundamentalDbfs, &f.snrDb, &f.sinadDb, &f.thdDb, &f.sfdrDb, &f.sfdrHz, &f.enobBits,
          &f.noiseFloorDbfsPerLine, &f.noiseFloorDbfsPerHz, &f.leakageDbc})
        *figure = Figure::notMeasurable(why);
    return f;
}

} // namespace

QString SignalView::path() const
{
    // A recording stays held while a synthetic signal is shown, so that the Source box can go back
    // to it; m_synthetic decides which of the two is on show.
    return m_recording && !m_synthetic ? QString::fromStdString(m_recording->path()) : QString();
}

const signalsource::ToneSource* SignalView::synthetic() const
{
    return m_synthetic.get();
}

bool SignalView::openFile(const QString& path)
{
    std::unique_ptr<Recording> opened;
    try {
        opened = std::make_unique<HeldRecording>(
            openRecording(path.toStdString(), {m_rate->value(), false}));
    } catch (const RecordingError& e) {
        m_dialogs.showError(this, kTitle, QString::fromStdString(e.what()));
        return false;
    }
    // The new recording replaces the held one only after refresh() has shown it. On failure it is
    // destroyed here, and the old recording, the controls and the figures stay as they were.
    if (!refresh(*opened))
        return false;
    m_recording = std::move(opened);
    m_synthetic.reset();
    // Changing the box and the ranges below can make the controls signal a change; while this is
    // set, sourceChosen() and refreshFromControls() return at once, so the file is not worked out
    // again.
    m_refreshing = true;
    // There is now a recording to choose. The cast relies on the box keeping the standard item
    // model that QComboBox has by default.
    qobject_cast<QStandardItemModel*>(m_source->model())->item(kRecordingItem)->setEnabled(true);
    setSourceBox(false);
    m_channel->setRange(1, m_recording->channels());
    m_channel->setValue(1);
    // Frames count from 0, so a recording of 48000 frames allows starts up to 47999.
    m_start->setRange(0, double(m_recording->frames() - 1));
    m_refreshing = false;
    describeRecording();
    return true;
}

void SignalView::describeRecording()
{
    m_file->setText(QStringLiteral("%1: %2 channel(s), %3 frames at %4 Hz")
                        .arg(QFileInfo(QString::fromStdString(m_recording->path())).fileName())
                        .arg(m_recording->channels())
                        .arg(m_recording->frames())
                        .arg(m_recording->sampleRate()));
}

bool SignalView::newSynthetic()
{
    // With the tone list already chosen nothing is formed again: only the cursor moves to the
    // field.
    if (m_source->currentIndex() != kToneListItem) {
        if (!refreshSynthetic())
            return false;
        m_refreshing = true;
        setSourceBox(true);
        m_refreshing = false;
    }
    m_tonesEdit->setFocus();
    m_tonesEdit->selectAll();
    return true;
}

void SignalView::setSourceBox(bool synthetic)
{
    // The box and the stacked pages use the same item numbers. Callers set m_refreshing around
    // this call, or the change of index could start a refresh through sourceChosen().
    m_source->setCurrentIndex(synthetic ? kToneListItem : kRecordingItem);
    m_sourceFields->setCurrentIndex(synthetic ? kToneListItem : kRecordingItem);
}

void SignalView::sourceChosen()
{
    if (m_refreshing)
        return;
    const bool synthetic = m_source->currentIndex() == kToneListItem;
    // Choosing the recording when none is held counts as failed, and the choice is undone below.
    const bool done = synthetic ? refreshSynthetic() : m_recording && refresh(*m_recording);
    if (done && !synthetic) {
        // Dropped only after refresh() succeeded, so a failure leaves the synthetic signal in
        // place. The description is written anew because refreshSynthetic() had replaced it.
        m_synthetic.reset();
        describeRecording();
    }
    // A choice that cannot be shown is undone: the box says what is shown.
    m_refreshing = true;
    // Equal values select the tone list. A tone list shown gives true == true, a recording shown
    // true == false; a refused tone list gives false == true and so goes back to the recording, a
    // refused recording false == false and so back to the tone list.
    setSourceBox(done == synthetic);
    m_refreshing = false;
}

bool SignalView::refreshFromControls()
{
    if (m_refreshing)
        return true;
    if (m_source->currentIndex() == kToneListItem)
        return refreshSynthetic();
    // Having no recording yet is not a failure: there is nothing to work out.
    return !m_recording || refresh(*m_recording);
}

// Leaving the field after a refusal (a message box takes the focus) tells
// nothing twice; Enter tries a refused text again.
void SignalView::commitWindow(bool retry)
{
    m_windowTyped = false;
    const QString text = m_window->currentText();
    if (text == m_windowText && !(retry && m_windowRefused))
        return;
    // Stored before the refresh, because windowSpec() parses this text and not the box's.
    m_windowText = text;
    // A cancelled average counts as refused too, so Enter on the same text starts it again.
    m_windowRefused = !refreshFromControls();
}

void SignalView::applyWhenDone(QLineEdit& field)
{
    connect(&field, &QLineEdit::returnPressed, this, [this, &field] {
        // Cleared before the refresh, not after: the error box may take the focus while the
        // refresh is still running, and the handler below must then find the field unmodified.
        field.setModified(false);
        refreshFromControls();
    });
    // Enter has already applied it, and a refusal's message box takes the
    // focus: neither is typing.
    connect(&field, &QLineEdit::editingFinished, this, [this, &field] {
        if (!field.isModified())
            return;
        field.setModified(false);
        refreshFromControls();
    });
}

// Collects everything in a local Shown and hands it to display() only at the end, so that each
// early return leaves the view alone. recording may be one that openFile() does not hold yet.
bool SignalView::refresh(Recording& recording)
{
    const int N = m_size->currentData().toInt();
    SegmentChoice choice;
    // The channel box counts from 1 and belongs to the recording held; one just being opened
    // starts at its first channel, index 0.
    choice.channel = m_recording.get() == &recording ? m_channel->value() - 1 : 0;
    choice.start = std::uint64_t(m_start->value());
    choice.average = m_average->isChecked();
    choice.overlapPercent = m_overlap->value();
    Shown s;
    s.samples.resize(static_cast<std::size_t>(N));
    s.start = choice.start;
    s.sampleRate = recording.sampleRate();
    s.fullScale = recording.fullScale();
    // windowSpec() has already told the user what is wrong, so no second message follows.
    const std::optional<fourier::WindowSpec> window = windowSpec();
    if (!window)
        return false;
    try {
        s.defaultWindow = *window == defaultDynamicWindow();
        SpectrumAverage& average = averageFor(*window, N, recordingspectrum::transformFor(choice));
        // The start is limited to the length because the subtraction is unsigned: start 500 in a
        // file of 300 frames leaves 0 frames, not a huge number.
        const std::size_t total =
            choice.average ? spectrumaverage::segmentCount(
                                 recording.frames() - std::min(choice.start, recording.frames()), N,
                                 spectrumaverage::segmentStep(N, choice.overlapPercent))
                           : 1;
        QProgressDialog progress(QStringLiteral("Averaging\u2026"), QStringLiteral("Cancel"), 0,
                                 int(std::min<std::size_t>(total, INT_MAX)), this);
        // Blocks the view's controls while processEvents() runs below; otherwise a changed setting
        // could start a second refresh in the middle of this one, on the same kept average.
        progress.setWindowModality(Qt::WindowModal);
        // In milliseconds: long averages show the dialog at once, while for short ones the delay
        // is far longer than they take.
        progress.setMinimumDuration(total > kQuietSegments ? 0 : 1000000);
        QElapsedTimer sinceDrawn;
        sinceDrawn.start();
        const bool complete =
            recordingspectrum::add(recording, choice, average, [&](std::size_t done, std::size_t) {
                if (total > kQuietSegments) {
                    // The first and last segments are drawn whatever the time. In between, at 5 ms
                    // a segment, about one in ten is.
                    if (done == 1 || done == total || sinceDrawn.elapsed() >= kProgressRepaintMs) {
                        progress.setValue(int(done));
                        sinceDrawn.restart();
                    }
                    // Runs for every segment, drawn or not, so that a click on Cancel is noticed
                    // promptly.
                    QApplication::processEvents();
                }
                return !progress.wasCanceled();
            });
        // Cancelling needs no message. The part already added stays in the kept average until
        // averageFor() clears it.
        if (!complete)
            return false;
        s.tones = toneslist::found(finderFor(average), average, s.sampleRate, s.fullScale,
                                   recording.formatFloor());
        s.magnitudes = average.magnitudes();
        s.averages = average.count();
        s.coherentGain = average.coherentGain();
        // The waveform, the clipping check and the sine fit use this one segment from the first
        // frame, also when the spectrum is an average of many.
        recording.read(choice.channel, choice.start, s.samples);
        DynamicSettings settings;
        settings.sampleRate = s.sampleRate;
        settings.fullScale = s.fullScale;
        // Settings the analysis refuses cost only the figures: the spectrum and tones are still
        // shown, with the reason in place of each figure. Other exceptions reach the outer catch
        // and end the refresh.
        try {
            s.figures = averagefigures::of(analyzerFor(average.weights()), average, settings);
        } catch (const std::invalid_argument& e) {
            s.figures = refused(e.what());
        }
        // Equal samples, rate and full scale give the same fit, so the last one is reused. Not
        // after a synthetic signal, whose fit was made without a code range and whose clipping
        // text speaks of the quantiser.
        if (s.samples == m_samples && s.sampleRate == m_sampleRate && s.fullScale == m_fullScale &&
            !m_synthetic) {
            s.clipping = m_clipping;
            s.fit = m_sineFit;
        } else {
            s.clipping = clippingReason(s.samples, s.fullScale, recording.codeRange());
            s.fit = fitSine(s.samples,
                            {s.sampleRate, s.fullScale, std::nullopt, recording.codeRange()});
        }
    } catch (const std::exception& e) {
        m_dialogs.showError(this, kTitle, QString::fromStdString(e.what()));
        return false;
    }
    display(std::move(s));
    return true;
}

bool SignalView::refreshSynthetic()
{
    const int N = m_size->currentData().toInt();
    // Kept local until all the steps have succeeded; a throw on the way leaves m_synthetic as it
    // was.
    std::unique_ptr<signalsource::ToneSource> source;
    Shown s;
    const std::optional<fourier::WindowSpec> window = windowSpec();
    if (!window)
        return false;
    try {
        source = tonesourcetext::parse(m_tonesEdit->text(), m_noiseEdit->text(),
                                       m_quantiserEdit->text(), N, m_toneRate->value());
        s.defaultWindow = *window == defaultDynamicWindow();
        s.sampleRate = source->sampleRate();
        s.fullScale = source->fullScale();
        // The figures as fftbench dynamic --tones reads them, the tones as
        // measure --tones finds them (one segment's average is that
        // transform's magnitudes bit for bit).
        sourcespectrum::Synthesis synthesis;
        sourcespectrum::synthesise(*source, *window, synthesis);
        SpectrumAverage& average = averageFor(*window, N);
        average.add(synthesis.samples);
        s.tones = toneslist::found(finderFor(average), average, s.sampleRate, s.fullScale);
        s.magnitudes = average.magnitudes();
        s.coherentGain = average.coherentGain();
        DynamicSettings settings;
        settings.sampleRate = s.sampleRate;
        settings.fullScale = s.fullScale;
        try {
            s.figures = sourcespectrum::figures(analyzerFor(sourcespectrum::weights(synthesis.fft)),
                                                synthesis, settings);
        } catch (const std::invalid_argument& e) {
            s.figures = refused(e.what());
        }
        // For example "the quantiser clipped 12 of 4096 samples"; with none clipped the text is
        // left unset.
        if (synthesis.clipped > 0)
            s.clipping = QStringLiteral("the quantiser clipped %1 of %2 samples")
                             .arg(synthesis.clipped)
                             .arg(N)
                             .toStdString();
        s.fit = fitSine(synthesis.samples, {s.sampleRate, s.fullScale, std::nullopt, std::nullopt});
        // Moved only now, as the average and the fit above still read these samples.
        s.samples = std::move(synthesis.samples);
    } catch (const std::exception& e) {
        m_dialogs.showError(this, kSyntheticTitle, QString::fromStdString(e.what()));
        return false;
    }
    // Set before display(), so that path() and synthetic() already answer for the new signal while
    // it is being shown.
    m_synthetic = std::move(source);
    m_file->setText(
        QStringLiteral("Synthetic: %1, noise %2, %3, %4 Hz")
            .arg(m_tonesEdit->text().trimmed(), m_noiseEdit->text().trimmed(),
                 m_quantiserEdit->text().trimmed().isEmpty()
                     ? QStringLiteral("not quantised")
                     : QStringLiteral("quantiser %1").arg(m_quantiserEdit->text().trimmed()))
            .arg(m_toneRate->value()));
    display(std::move(s));
    return true;
}

std::optional<fourier::WindowSpec> SignalView::windowSpec()
{
    try {
        // Parses the text last committed by commitWindow(), so another control changed while a
        // window is half typed still uses the previous one.
        return fourier::parseWindowSpec(m_windowText.toStdString());
    } catch (const std::invalid_argument& e) {
        m_dialogs.showError(this, kWindowTitle, QString::fromStdString(e.what()));
        return std::nullopt;
    }
}

const ToneFinder& SignalView::finderFor(const SpectrumAverage& average)
{
    return *kept(
                m_keptFinders,
                [&](const KeptFinder& k) {
                    // Compares the weights themselves, not the window's name, so any two windows
                    // with equal weights and gain share a finder.
                    return k.gain == average.coherentGain() &&
                           std::ranges::equal(k.weights, average.weights());
                },
                [&] {
                    return KeptFinder{{average.weights().begin(), average.weights().end()},
                                      average.coherentGain(),
                                      toneslist::finderFor(average)};
                })
                .finder;
}

const DynamicAnalyzer& SignalView::analyzerFor(std::span<const long double> weights)
{
    return *kept(
                m_keptAnalyzers,
                [&](const KeptAnalyzer& k) { return std::ranges::equal(k.weights, weights); },
                [&] {
                    // Keeps its own copy of the weights to compare with later, since the span may
                    // point into an average that is dropped before this entry.
                    return KeptAnalyzer{{weights.begin(), weights.end()},
                                        std::make_unique<DynamicAnalyzer>(weights)};
                })
                .analyzer;
}

SpectrumAverage& SignalView::averageFor(const fourier::WindowSpec& window, int N,
                                        SegmentTransform transform)
{
    SpectrumAverage& average =
        *kept(
             m_keptAverages,
             [&](const KeptAverage& k) {
                 // The transform is part of the key: the same window and N with another transform
                 // gets an average of its own.
                 return k.size == N && k.window == window &&
                        k.average->segmentTransform() == transform;
             },
             [&] {
                 return KeptAverage{window, N,
                                    std::make_unique<SpectrumAverage>(window, N, transform)};
             })
             .average;
    // What a cancelled or failed refresh added before.
    average.clear();
    // Stays valid until newer entries push it out of the list; a refresh asks for one average
    // only, so it lasts through that refresh.
    return average;
}
