// RecordingOpener: answers a request for a recording: "Open Recording…" in
// the bench's charts' menus (BenchLink::recordingRequested) or the signal
// view's, Ctrl+O in the main window or the signal view, and a file dropped
// on either; and Ctrl+N in the main window, for a synthetic signal. The
// first opens the signal view, owned by owner; a file dialog asks for the
// file unless it was dropped.
#pragma once

#include <QObject>
#include <QString>

class BenchLink;
class SignalView;
class QWidget;

class RecordingOpener : public QObject
{
    Q_OBJECT
public:
    // bench and owner must outlive the opener, which owner owns.
    RecordingOpener(BenchLink& bench, QWidget& owner);

    // Asks for a file, then opens it.
    void ask();
    // Shows the view with path (the view unchanged if it cannot be read).
    void open(const QString& path);
    // Shows the view with a synthetic signal (SignalView::newSynthetic).
    void openSynthetic();
    // Null until the first file.
    SignalView* view() const { return m_view; }

signals:
    // The view was made (once).
    void viewMade(SignalView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the files dropped on window.
    void watch(QWidget& window);
    SignalView& madeView();

    BenchLink& m_bench;
    QWidget& m_owner;
    SignalView* m_view = nullptr;
};
