// Results as named fields, the one set of names every machine-readable output
// uses (CSV headers and JSON keys alike): snake_case with the unit in the
// name. A record is an ordered list of fields; a value that does not exist
// (an estimate of an absent component, a figure that cannot be measured) is
// kept as "no value" rather than as a number.
#pragma once

#include "analysis/measurement.h"
#include "analysis/studyresult.h"
#include "fourier/windowfigures.h"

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

// coherent_gain … overlap_correlation_75: the window's figures of merit, or
// the same fields with no value for weights that have none.
Record figureFields(const std::optional<fourier::WindowFigures>& figures);

// component … error_percent for one row of an N-point measurement; status is
// "ok", "absent", "overlap" or "unmeasured", and the estimate's fields have
// no value unless it is "ok".
Record componentFields(const ComponentRow& row, int N);

// Largest seed a record holds exactly (a number is a double).
inline constexpr std::uint64_t kMaxRecordSeed = (std::uint64_t(1) << 53) - 1;

// One record per window and component of a study with the given seed
// (at most kMaxRecordSeed):
// window, noise, draws, seed, component, then freq_bias_lines …
// amp_efficiency. The bounds are given as standard deviations (the square
// root of the variance bound); an efficiency that is not defined (no noise,
// or no error at all) has no value.
std::vector<Record> studyRecords(const StudyResult& result, std::uint64_t seed);

// The fields of all records appended in order.
Record joined(std::initializer_list<Record> parts);

} // namespace records
