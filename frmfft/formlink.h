// FormLink: the main window's BenchLink. It answers from the form's controls
// and engine and drives them through the form's own handlers, so what it
// reports and what it sets is what a user of the window sees.
#pragma once

#include "frmfft/benchlink.h"

class TForm1;

class FormLink final : public BenchLink
{
    Q_OBJECT
public:
    // Owned by form.
    explicit FormLink(TForm1& form);

    BenchSettings settings() const override;
    std::span<const double> lastSamples() const override;
    std::span<const double> lastWeightedSamples() const override;
    const TFastFourier& engine() const override;
    QString exportFolder() const override;
    ExportDialogs& dialogs() const override;
    void apply(const BenchRequest& request) override;
    void runFirstCycle() override;
    TRChart& inputChart() const override;
    TRChart& spectrumChart() const override;
    std::string chartData(const TRChart& chart) const override;

private:
    void applyWindow(const fourier::WindowSpec& window);

    TForm1& m_form;
};
