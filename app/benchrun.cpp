#include "app/benchrun.h"

#include "frmfft/frmfft.h"

BenchRun::BenchRun(const RunSettings& settings) : m_form(std::make_unique<TForm1>())
{
    Form1 = m_form.get();
    // Shown so that every widget is laid out as on screen, yet never put on
    // one; the event loop never runs, so the first activation (which would
    // run a cycle of its own) never comes.
    m_form->setAttribute(Qt::WA_DontShowOnScreen);
    m_form->show();
    // The handlers run cycles of their own, as they do for a user; the noise
    // they draw is undone before the one cycle that counts.
    bench().apply(settings);
    bench().runFirstCycle();
}

BenchRun::~BenchRun()
{
    Form1 = nullptr;
}

BenchLink& BenchRun::bench() const
{
    return m_form->link();
}
