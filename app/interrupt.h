// Ctrl+C during a long command: while an InterruptNoted lives, SIGINT only
// sets a flag, so the command can stop its work, print nothing and answer
// kInterrupted; before and after, Ctrl+C ends the program as usual.
#pragma once

#include <csignal>

namespace commandline {

class InterruptNoted
{
public:
    // Clears the flag and installs the handler.
    InterruptNoted();
    // Puts back the handler that was installed before.
    ~InterruptNoted();
    InterruptNoted(const InterruptNoted&) = delete;
    InterruptNoted& operator=(const InterruptNoted&) = delete;

private:
    void (*m_previous)(int);
};

// Whether Ctrl+C came since the last InterruptNoted was made.
bool interrupted();

} // namespace commandline
