// The program's start: the main window created, shown and activated, so that
// the first activation, and with it the first cycle, comes on every platform.
#pragma once

#include "frmfft/frmfft.h"

#include <QString>

#include <memory>

// Creates the main window, makes it Form1, lets it open the comparison on
// request, shows it and asks for its activation; the first cycle runs when
// the activation arrives, once the caller's event loop runs. The caller clears Form1 before the
// window goes. With a recording's path, the Signal window opens on it after
// that first cycle (a file that cannot be read is told as "Open Recording…"
// tells it, the main window left as it is).
std::unique_ptr<TForm1> startMainWindow(const QString& recording = {});
