/*
 * Turns a menu request, two shortcuts and dropped files into calls on a single SignalView, made
 * when first needed. ask() and a drop seen by eventFilter() both end in open(); open() and
 * openSynthetic() take the view from madeView(). One event filter serves both windows, since
 * watch() installs it on the owner and later on the view.
 */
#include "signalview/recordingopener.h"

#include "frmfft/benchlink.h"
#include "signalview/signalview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

namespace {

// The first local file a drag carries; empty if none.
QString droppedFile(const QMimeData* data)
{
    if (data == nullptr)
        return {};
    // Links that are not local files are passed over; of several files only the first counts.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

RecordingOpener::RecordingOpener(BenchLink& bench, QWidget& owner)
    : QObject(&owner), m_bench(bench), m_owner(owner)
{
    connect(&bench, &BenchLink::recordingRequested, this, &RecordingOpener::ask);
    // The view has these in its menu.
    auto* open = new QShortcut(QKeySequence::Open, &owner);
    open->setContext(Qt::WindowShortcut);
    connect(open, &QShortcut::activated, this, &RecordingOpener::ask);
    auto* synthetic = new QShortcut(QKeySequence::New, &owner);
    synthetic->setContext(Qt::WindowShortcut);
    connect(synthetic, &QShortcut::activated, this, &RecordingOpener::openSynthetic);
    watch(owner);
}

void RecordingOpener::watch(QWidget& window)
{
    // Without this Qt offers the window no drops, and the filter would see no drag events.
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

SignalView& RecordingOpener::madeView()
{
    if (!m_view) {
        m_view = new SignalView(m_bench.dialogs(), &m_owner);
        connect(m_view, &SignalView::openRequested, this, &RecordingOpener::ask);
        watch(*m_view);
        // Sent after the view is connected and watched but before it has loaded anything, so a
        // receiver gets a view without a signal.
        emit viewMade(m_view);
    }
    return *m_view;
}

void RecordingOpener::ask()
{
    const QString path = QFileDialog::getOpenFileName(
        m_view && m_view->isVisible() ? static_cast<QWidget*>(m_view) : &m_owner,
        QStringLiteral("Open Recording"), m_bench.exportFolder(),
        QStringLiteral("Recordings (*.wav *.flac *.aiff *.aif *.ogg *.csv *.tsv *.txt *.npy);;"
                       "All files (*)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty())
        open(path);
}

void RecordingOpener::open(const QString& path)
{
    SignalView& shown = madeView();
    shown.openFile(path);
    shown.show();
    shown.raise();
    shown.activateWindow();
}

void RecordingOpener::openSynthetic()
{
    SignalView& shown = madeView();
    // Shown and activated first, because newSynthetic() ends by giving the tone list the focus.
    shown.show();
    shown.raise();
    shown.activateWindow();
    shown.newSynthetic();
}

bool RecordingOpener::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (!droppedFile(drag->mimeData()).isEmpty()) {
            // A drag must be accepted on entering, or no drop follows; other drags go on to the
            // window's own handling.
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedFile(drop->mimeData());
        if (!path.isEmpty()) {
            drop->acceptProposedAction();
            open(path);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
