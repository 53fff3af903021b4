// ComparisonOpener: answers a bench's request for the window comparison
// (BenchLink::comparisonRequested). The first request creates the view,
// owned by owner; every request shows it and brings it to the front. The
// request runs no cycle. The program makes one for its main window; so do
// tests that open the view as a user does.
#pragma once

#include <QObject>

class BenchLink;
class ComparisonView;
class QWidget;
class RecordingOpener;

class ComparisonOpener : public QObject
{
    Q_OBJECT
public:
    // bench and owner must outlive the opener, which owner owns.
    ComparisonOpener(BenchLink& bench, QWidget& owner);

    // The opener of the Signal window, which the view's Signal box may
    // read; it must outlive the view. Takes effect for a view not made yet.
    void setRecordings(RecordingOpener* recordings) { m_recordings = recordings; }

    void open();
    // Null until the first request.
    ComparisonView* view() const { return m_view; }

private:
    BenchLink& m_bench;
    QWidget& m_owner;
    ComparisonView* m_view = nullptr;
    RecordingOpener* m_recordings = nullptr;
};
