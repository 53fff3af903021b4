// The names of the bench's single-tone estimators and why an estimate can be
// missing: one table that the panel, the study, the records and the command
// line all read, so a new estimator is one row here plus its unit.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class EstimatorKind {
    ratio,
    dtftPeak,
    quinn2,
    candan,
    jacobsen,
    parabolic,
    lobeFit,
};

// Every estimator, in the order the names are listed and the study's rows run.
inline constexpr std::array kEstimatorKinds = {
    EstimatorKind::ratio,   EstimatorKind::dtftPeak, EstimatorKind::quinn2,
    EstimatorKind::candan,  EstimatorKind::jacobsen, EstimatorKind::parabolic,
    EstimatorKind::lobeFit,
};

// Why an estimator gave no number for a component.
enum class Unmeasurable {
    // It did give one.
    none,
    // No line near the component rises above zero.
    noPeak,
    // A line the estimator divides by, or takes the logarithm of, is zero.
    zeroLine,
    // The lines it reads reach line 0 (DC) or N/2 (Nyquist).
    lobeAtEdge,
    // Its result left the peak's neighbourhood: the lines hold no lone tone.
    outsidePeak,
    // The window has no figures (weights summing to zero).
    noWindow,
};

namespace estimatorkind {

// The estimator as the command line and the records name it: "ratio",
// "dtft-peak", "quinn2", "candan", "jacobsen", "parabolic", "lobe-fit".
std::string_view name(EstimatorKind kind);
// The estimator named name exactly; empty for any other text.
std::optional<EstimatorKind> parse(std::string_view name);
// "ratio, dtft-peak, …": the accepted names, for messages.
std::string acceptedNames();
// A comma-separated list of names, or "all" for every estimator in table
// order; repeats are kept once, in first-seen order. Throws
// std::invalid_argument naming the unknown entry and the accepted names.
std::vector<EstimatorKind> parseList(std::string_view list);
// Why a component has no estimate, in words ("not measurable: …").
std::string_view reason(Unmeasurable why);

} // namespace estimatorkind
