/*
 * Turns a bench's comparison request into one lasting window: the first request builds it with the
 * recordings known by then, later ones raise it again.
 */
#include "comparison/comparisonopener.h"

#include "comparison/comparisonview.h"
#include "frmfft/benchlink.h"

ComparisonOpener::ComparisonOpener(BenchLink& bench, QWidget& owner)
    : QObject(&owner), m_bench(bench), m_owner(owner)
{
    connect(&bench, &BenchLink::comparisonRequested, this, &ComparisonOpener::open);
}

void ComparisonOpener::open()
{
    if (!m_view)
        m_view = new ComparisonView(m_bench, &m_owner, m_recordings);
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
}
