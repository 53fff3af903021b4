// Results as named fields, the one set of names every machine-readable output
// uses (CSV headers and JSON keys alike): snake_case with the unit in the
// name. A record is an ordered list of fields; a value that does not exist
// (an estimate of an absent component, a figure that cannot be measured) is
// kept as "no value" rather than as a number.
#pragma once

#include "estimation/estimatorkind.h"
#include "estimation/measurement.h"
#include "fourier/windowfigures.h"
#include "studies/studyresult.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace records {

// No value, a number, a text, or a yes/no setting.
using Value = std::variant<std::monostate, double, std::string, bool>;

struct Field
{
    std::string name;
    Value value;
};

using Record = std::vector<Field>;

// A number, or no value when it is NaN or infinite (a figure not measurable).
Value number(double value);

// "window" with the window's text as the user gave it.
Field windowField(std::string text);
// "estimator" with the estimator's name.
Field estimatorField(EstimatorKind kind);

// One figure of merit of a window, as every output names and shows it: the
// record field's name, the title a table shows over it, and how a table
// prints it (value * shownScale with decimals places, then unit; sorted and
// written unscaled).
struct FigureField
{
    const char* name;
    const char* title;
    double fourier::WindowFigures::*member;
    int decimals;
    double shownScale = 1;
    const char* unit = "";
};

// The twelve figures in the order every output lists them: coherent_gain …
// overlap_correlation_75.
inline constexpr std::array<FigureField, 12> kFigureFields{{
    {"coherent_gain", "Coherent gain", &fourier::WindowFigures::coherentGain, 4},
    {"enbw_lines", "ENBW (lines)", &fourier::WindowFigures::noiseBandwidth, 4},
    {"processing_loss_db", "Processing loss (dB)", &fourier::WindowFigures::processingLoss, 3},
    {"scalloping_loss_db", "Scalloping loss (dB)", &fourier::WindowFigures::scallopingLoss, 3},
    {"worst_case_loss_db", "Worst-case loss (dB)", &fourier::WindowFigures::worstCaseLoss, 3},
    {"highest_sidelobe_db", "Highest side lobe (dB)", &fourier::WindowFigures::highestSideLobe, 2},
    {"sidelobe_falloff_db_per_octave", "Side-lobe fall-off (dB/octave)",
     &fourier::WindowFigures::sideLobeFallOff, 1},
    {"bandwidth_3db_lines", "3 dB bandwidth (lines)", &fourier::WindowFigures::bandwidth3dB, 4},
    {"bandwidth_6db_lines", "6 dB bandwidth (lines)", &fourier::WindowFigures::bandwidth6dB, 4},
    {"first_null_lines", "First null (lines)", &fourier::WindowFigures::firstNull, 3},
    {"overlap_correlation_50", "Overlap correlation 50 %",
     &fourier::WindowFigures::overlapCorrelation50, 1, 100, " %"},
    {"overlap_correlation_75", "Overlap correlation 75 %",
     &fourier::WindowFigures::overlapCorrelation75, 1, 100, " %"},
}};

// The fields of kFigureFields with the window's figures, or with no value
// for weights that have none.
Record figureFields(const std::optional<fourier::WindowFigures>& figures);

// component … error_percent for one row of an N-point measurement; status is
// "ok", "absent", "overlap" or "unmeasured", and the estimate's fields have
// no value unless it is "ok".
Record componentFields(const ComponentRow& row, int N);

// tone (its place in the list, from 1), status, true_line, true_hz,
// true_amplitude, estimated_line, estimated_hz, estimated_amplitude,
// error_lines, error_percent for one listed tone's row
// (Measurement::toneRows) at hertzPerLine; status as componentFields says
// it, the estimate's fields without a value unless it is "ok".
Record knownToneFields(const ComponentRow& row, std::size_t tone, double hertzPerLine);

// Largest seed a record holds exactly (a number is a double).
inline constexpr std::uint64_t kMaxRecordSeed = (std::uint64_t(1) << 53) - 1;

// One record per window and component of a study with the given seed
// (at most kMaxRecordSeed):
// window, estimator, noise, draws, seed, component, then freq_bias_lines …
// amp_efficiency. A tone list's study has noise_model (its text) in place of
// noise and names each tone as studysource::componentName does. The bounds are given as standard
// deviations (the square root of the variance bound); an efficiency that is not defined (no noise,
// or no error at all) has no value.
std::vector<Record> studyRecords(const StudyResult& result, std::uint64_t seed);

// The fields of all records appended in order.
Record joined(std::initializer_list<Record> parts);

} // namespace records
