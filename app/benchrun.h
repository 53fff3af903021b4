// The window's first cycle with given settings, run without showing the
// window on any screen: a form is made, its controls are set as the user
// would set them, the noise generator is put back to its start value and one
// cycle runs. So a run is reproducible, and with no noise exact.
#pragma once

#include "frmfft/benchlink.h"

#include <QString>

#include <memory>

class TForm1;

// The command line's settings: what the bench is asked to show, and the
// window as the user named it (the records repeat the name as given).
struct RunSettings : BenchRequest
{
    QString windowText = QStringLiteral("None");
};

class BenchRun
{
public:
    explicit BenchRun(const RunSettings& settings);
    ~BenchRun();

    BenchLink& bench() const;

private:
    std::unique_ptr<TForm1> m_form;
};
