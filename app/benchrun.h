// The window's first cycle with given settings, run without showing the
// window on any screen: a form is made, its controls are set as the user
// would set them, the noise generator is put back to its start value and one
// cycle runs. So a run is reproducible, and with no noise exact.
#pragma once

#include "fourier/windowspec.h"

#include <QString>

#include <memory>

class TForm1;

struct RunSettings
{
    // The window as the user named it, and what that names.
    QString windowText = QStringLiteral("None");
    fourier::WindowSpec window;
    // Noise range n and harmonic m, in the sliders' meaning.
    int noise = 0;
    int harmonic = 0;
    // Row of the spectrum-type table.
    int specType = 0;
    bool logY = false;
};

class BenchRun
{
public:
    explicit BenchRun(const RunSettings& settings);
    ~BenchRun();

    TForm1& form() const { return *m_form; }

private:
    void apply(const RunSettings& settings);
    void applyWindow(const RunSettings& settings);

    std::unique_ptr<TForm1> m_form;
};
