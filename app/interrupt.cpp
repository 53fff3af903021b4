#include "app/interrupt.h"

namespace commandline {

namespace {

// Written by the signal handler, so of the one type a handler may write.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void noteInterrupt(int)
{
    g_interrupted = 1;
}

} // namespace

InterruptNoted::InterruptNoted() : m_previous(std::signal(SIGINT, noteInterrupt))
{
    g_interrupted = 0;
}

InterruptNoted::~InterruptNoted()
{
    std::signal(SIGINT, m_previous);
}

bool interrupted()
{
    return g_interrupted != 0;
}

} // namespace commandline
