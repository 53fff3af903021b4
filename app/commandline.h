// The program without its window: `fftbench COMMAND [OPTIONS]` computes what
// the window would show for the given settings and prints or saves it, then
// exits. Data go to standard output, messages to standard error. Exit status
// 0 on success, 2 on a usage error (one line naming the bad value and what is
// accepted), 1 when the run itself fails (a file that cannot be written),
// 130 when Ctrl+C stopped a study (nothing is printed then).
//
// No display is needed: unless the user names a platform in QT_QPA_PLATFORM,
// the offscreen one is used, and no window is ever shown on a screen; accuracy
// and merge, which draw nothing, load no platform at all.
#pragma once

#include <QString>

namespace commandline {

inline constexpr int kSuccess = 0;
inline constexpr int kRunFailure = 1;
inline constexpr int kUsageError = 2;
// As a shell reports a program ended by SIGINT: 128 + 2.
inline constexpr int kInterrupted = 130;

// The recording `fftbench FILE` names for the window to open: a lone
// argument that is neither an option nor a command and names something that
// exists (a file manager passes only such). Empty otherwise; a lone word that
// exists nowhere is run as a command and refused as one.
QString recordingToOpen(int argc, char** argv);

// Whether the arguments ask for a command rather than the window.
inline bool wantsCommand(int argc, char** argv)
{
    return argc > 1 && recordingToOpen(argc, argv).isEmpty();
}

// Runs the command argv names; answers the exit status.
int run(int argc, char** argv);

} // namespace commandline
