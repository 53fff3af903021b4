/*
 * Turns measurement rows, window figures and study results into ordered lists of named fields for
 * output. Estimates, errors and figures pass through number(), so a result that is not finite ends
 * up as an empty value and not as NaN or infinity. The row builders take both the status text and
 * the choice of which fields stay empty from the same row state, which keeps the two in agreement.
 * A field without a value still appears under its name, so the records of one builder keep the
 * same length and order.
 */
#include "studies/records.h"

#include "benchcore/testsignal.h"
#include "estimation/estimateerror.h"
#include "estimation/panelformat.h"

#include <cmath>

namespace records {

Value number(double value)
{
    // The empty alternative is also what a default Value{} holds, so a non-finite number and a
    // deliberately omitted one look the same to a reader of the record.
    if (!std::isfinite(value))
        return std::monostate{};
    return value;
}

Field windowField(std::string text)
{
    return {"window", std::move(text)};
}

Field estimatorField(EstimatorKind kind)
{
    return {"estimator", std::string(estimatorkind::name(kind))};
}

Record figureFields(const std::optional<fourier::WindowFigures>& figures)
{
    Record fields;
    fields.reserve(kFigureFields.size());
    // The loop runs over the table even when there are no figures, giving twelve named fields
    // either way. The optional is dereferenced only after it is found to hold a value.
    for (const FigureField& figure : kFigureFields)
        fields.push_back({figure.name, figures ? number(*figures.*figure.member) : Value{}});
    return fields;
}

namespace {

std::string statusText(ComponentRow::State state)
{
    switch (state) {
    case ComponentRow::State::Estimated:
        return "ok";
    case ComponentRow::State::Absent:
        return "absent";
    case ComponentRow::State::Overlapping:
        return "overlap";
    // Leaves the switch for the final return, which also covers a value outside the enumeration.
    case ComponentRow::State::Unmeasured:
        break;
    }
    return "unmeasured";
}

} // namespace

Record componentFields(const ComponentRow& row, int N)
{
    const double hertzPerLine = 1.0 / (N * testsignal::kSamplingInterval);
    const bool present = row.state != ComponentRow::State::Absent;
    const bool estimated = row.state == ComponentRow::State::Estimated;
    // The value is computed before the call whatever the flag says; the flag only decides whether
    // it is kept. A kept value can still become empty if it is not finite.
    const auto ifTrue = [](bool has, double value) { return has ? number(value) : Value{}; };
    const EstimateError error = estimateError(row);
    return {
        {"component", panelformat::componentName(row.truth).toStdString()},
        {"status", statusText(row.state)},
        {"true_hz", ifTrue(present, row.trueLine * hertzPerLine)},
        {"true_line", ifTrue(present, row.trueLine)},
        {"true_amplitude", ifTrue(present, row.truth.amplitude)},
        {"estimated_hz", ifTrue(estimated, row.estimatedLine * hertzPerLine)},
        {"estimated_line", ifTrue(estimated, row.estimatedLine)},
        {"estimated_amplitude", ifTrue(estimated, row.estimatedAmplitude)},
        {"error_lines", ifTrue(estimated, error.lines)},
        {"error_percent", ifTrue(estimated, error.percent)},
    };
}

Record knownToneFields(const ComponentRow& row, std::size_t tone, double hertzPerLine)
{
    const bool estimated = row.state == ComponentRow::State::Estimated;
    const auto ifEstimated = [estimated](double value) {
        return estimated ? number(value) : Value{};
    };
    const EstimateError error = estimateError(row);
    // The true values are written in every state, unlike in componentFields, which empties them
    // for an absent component. The index counts from 0 and the field from 1, so tone 0 is written
    // as 1.
    return {
        {"tone", double(tone + 1)},
        {"status", statusText(row.state)},
        {"true_line", row.trueLine},
        {"true_hz", number(row.trueLine * hertzPerLine)},
        {"true_amplitude", row.truth.amplitude},
        {"estimated_line", ifEstimated(row.estimatedLine)},
        {"estimated_hz", ifEstimated(row.estimatedLine * hertzPerLine)},
        {"estimated_amplitude", ifEstimated(row.estimatedAmplitude)},
        {"error_lines", ifEstimated(error.lines)},
        {"error_percent", ifEstimated(error.percent)},
    };
}

std::vector<Record> studyRecords(const StudyResult& result, std::uint64_t seed)
{
    const auto efficiency = [](const ErrorSummary& e) {
        return e.efficiency ? number(*e.efficiency) : Value{};
    };
    std::vector<Record> rows;
    // Rows come out window by window, with the components inside each: two entries of three
    // components give six rows, the second entry starting at the fourth.
    for (const WindowAccuracy& window : result.windows) {
        for (const ComponentAccuracy& c : window.components) {
            // A tone list's rows name its noise model, whatever it is, and
            // each tone by its own name.
            const Field noise = result.source ? Field{"noise_model", result.source->noiseModel}
                                              : Field{"noise", double(result.noise)};
            // A double holds the seed exactly only up to kMaxRecordSeed; 2^53 + 1 would be
            // recorded as 2^53, so the caller must keep to the limit. The bounds are variances and
            // their roots are written: 0.0004 becomes 0.02.
            rows.push_back({
                windowField(window.name),
                estimatorField(window.estimator),
                noise,
                {"draws", double(result.drawsUsed)},
                {"seed", double(seed)},
                {"component",
                 result.source ? c.name : panelformat::componentName(c.truth).toStdString()},
                {"freq_bias_lines", number(c.line.bias)},
                {"freq_rmse_lines", number(c.line.rmse)},
                {"freq_rmse_stderr_lines", number(c.line.rmseError)},
                {"freq_crb_lines", number(std::sqrt(c.line.bound))},
                {"amp_bias_percent", number(c.amplitude.bias)},
                {"amp_rmse_percent", number(c.amplitude.rmse)},
                {"amp_rmse_stderr_percent", number(c.amplitude.rmseError)},
                {"amp_crb_percent", number(std::sqrt(c.amplitude.bound))},
                {"freq_efficiency", efficiency(c.line)},
                {"amp_efficiency", efficiency(c.amplitude)},
            });
        }
    }
    return rows;
}

Record joined(std::initializer_list<Record> parts)
{
    Record all;
    // Fields are appended without a check for repeated names, so the parts must not share any if
    // names are to stay unique.
    for (const Record& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace records
