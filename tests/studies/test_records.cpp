// The named fields every machine-readable output shares: their names and
// order, values that do not exist, and a study's rows beside its summaries.
#include "estimation/measurement.h"
#include "studies/accuracystudy.h"
#include "studies/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The names keep the record's order, so comparing the lists checks the order of the fields as well
// as their spelling.
std::vector<std::string> names(const records::Record& record)
{
    std::vector<std::string> list;
    for (const records::Field& field : record)
        list.push_back(field.name);
    return list;
}

double numberOf(const records::Record& record, const std::string& name)
{
    // The first field of that name decides. If it holds no number, std::get throws and the test
    // fails.
    for (const records::Field& field : record) {
        if (field.name == name)
            return std::get<double>(field.value);
    }
    ADD_FAILURE() << "no field " << name;
    return 0;
}

bool hasNoValue(const records::Record& record, const std::string& name)
{
    // A name the record lacks gives false, just like a field with a value, so a misspelt name
    // cannot pass where no value is expected.
    for (const records::Field& field : record) {
        if (field.name == name)
            return std::holds_alternative<std::monostate>(field.value);
    }
    return false;
}

TEST(Records, FigureFieldsAreNamedWithTheirUnitsAndLoseNonFiniteValues)
{
    // The empty braces set every figure to zero, so only the two made non-finite below may lose
    // their values.
    fourier::WindowFigures f{};
    f.coherentGain = 0.5;
    f.highestSideLobe = -std::numeric_limits<double>::infinity();
    f.bandwidth3dB = std::numeric_limits<double>::quiet_NaN();
    const records::Record record = records::figureFields(f);
    EXPECT_EQ(names(record),
              (std::vector<std::string>{
                  "coherent_gain", "enbw_lines", "processing_loss_db", "scalloping_loss_db",
                  "worst_case_loss_db", "highest_sidelobe_db", "sidelobe_falloff_db_per_octave",
                  "bandwidth_3db_lines", "bandwidth_6db_lines", "first_null_lines",
                  "overlap_correlation_50", "overlap_correlation_75"}));
    EXPECT_EQ(numberOf(record, "coherent_gain"), 0.5);
    EXPECT_TRUE(hasNoValue(record, "highest_sidelobe_db"));
    EXPECT_TRUE(hasNoValue(record, "bandwidth_3db_lines"));
    // With no figures at all, each field must be without a value, not zero.
    for (const records::Field& field : records::figureFields(std::nullopt))
        EXPECT_TRUE(std::holds_alternative<std::monostate>(field.value)) << field.name;
}

// Each field carries its own figure: every figure gets a value of its own,
// and each named field must hold the one of the figure its name says.
TEST(Records, EachFigureFieldHoldsItsOwnFigure)
{
    using F = fourier::WindowFigures;
    // The list is in the record's own order, since the loop below matches names by position as
    // well as by value.
    const std::vector<std::pair<const char*, double F::*>> meaning{
        {"coherent_gain", &F::coherentGain},
        {"enbw_lines", &F::noiseBandwidth},
        {"processing_loss_db", &F::processingLoss},
        {"scalloping_loss_db", &F::scallopingLoss},
        {"worst_case_loss_db", &F::worstCaseLoss},
        {"highest_sidelobe_db", &F::highestSideLobe},
        {"sidelobe_falloff_db_per_octave", &F::sideLobeFallOff},
        {"bandwidth_3db_lines", &F::bandwidth3dB},
        {"bandwidth_6db_lines", &F::bandwidth6dB},
        {"first_null_lines", &F::firstNull},
        {"overlap_correlation_50", &F::overlapCorrelation50},
        {"overlap_correlation_75", &F::overlapCorrelation75},
    };
    F f{};
    // The values run 1.5, 2.5 and so on up to 12.5. All differ and none is zero, so two swapped
    // fields or one left unfilled would show.
    for (std::size_t k = 0; k < meaning.size(); ++k)
        f.*meaning[k].second = 1.5 + double(k);
    const records::Record record = records::figureFields(f);
    // Equal sizes are asserted first because the loop indexes the record by the list's positions.
    ASSERT_EQ(record.size(), meaning.size());
    for (std::size_t k = 0; k < meaning.size(); ++k) {
        EXPECT_EQ(record[k].name, meaning[k].first);
        EXPECT_EQ(numberOf(record, meaning[k].first), f.*meaning[k].second) << meaning[k].first;
        // A table shows it under a title of its own.
        EXPECT_NE(std::string(records::kFigureFields[k].title), "") << meaning[k].first;
    }
}

TEST(Records, ComponentFieldsFollowTheRowsState)
{
    ComponentRow row{};
    row.truth = testsignal::components(37)[2];
    // The line numbers are exact in binary, so their difference 120.25 - 120.5 = -0.25 can be
    // compared without a tolerance.
    row.trueLine = 120.5;
    row.estimatedLine = 120.25;
    // Against a true amplitude of 10, an estimate of 11 is (11 / 10 - 1) * 100 = 10 % too high.
    row.estimatedAmplitude = 11;
    const struct
    {
        ComponentRow::State state;
        const char* status;
        bool hasTruth;
        bool hasEstimate;
    } cases[] = {{ComponentRow::State::Estimated, "ok", true, true},
                 {ComponentRow::State::Absent, "absent", false, false},
                 {ComponentRow::State::Overlapping, "overlap", true, false},
                 {ComponentRow::State::Unmeasured, "unmeasured", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Only the state changes from case to case while the row's numbers stay. The fields must
        // therefore go by the state and drop an estimate that is still in the row.
        row.state = c.state;
        const records::Record record = records::componentFields(row, 2048);
        // The status is read by position, so it has to stay the record's second field.
        EXPECT_EQ(std::get<std::string>(record[1].value), c.status);
        EXPECT_EQ(hasNoValue(record, "true_line"), !c.hasTruth);
        EXPECT_EQ(hasNoValue(record, "error_lines"), !c.hasEstimate);
        if (c.hasEstimate) {
            EXPECT_EQ(numberOf(record, "error_lines"), -0.25);
            // The ratio 11 / 10 has no exact binary form, hence the small tolerance here.
            EXPECT_NEAR(numberOf(record, "error_percent"), 10.0, 1e-12);
            // A line becomes a frequency by the sample rate over the sample count: 120.5 * 1000 /
            // 2048 is about 58.84 Hz.
            EXPECT_DOUBLE_EQ(numberOf(record, "true_hz"), 120.5 * 1000.0 / 2048);
        }
    }
}

TEST(Records, StudyRowsCarryEachSummaryAndTheBoundAsADeviation)
{
    StudySettings settings;
    settings.noise = 30;
    settings.harmonic = 37;
    settings.windows = {fourier::parseWindowSpec("Hamming"), fourier::parseWindowSpec("hft95")};
    settings.draws = 32;
    settings.seed = 7;
    AccuracyStudy study(settings);
    const StudyResult& result = study.run();
    // The seed is passed in beside the result, and it must come back in every row.
    const std::vector<records::Record> rows = records::studyRecords(result, 7);
    // This index runs on across the windows, since the rows form one flat list: all components of
    // the first window, then those of the second.
    std::size_t r = 0;
    for (const WindowAccuracy& window : result.windows) {
        for (const ComponentAccuracy& c : window.components) {
            // The check stops the test before a list that is too short would be read past its end.
            ASSERT_LT(r, rows.size());
            const records::Record& row = rows[r++];
            EXPECT_EQ(std::get<std::string>(row[0].value), window.name);
            EXPECT_EQ(numberOf(row, "draws"), 32);
            EXPECT_EQ(numberOf(row, "seed"), 7);
            EXPECT_EQ(numberOf(row, "freq_rmse_lines"), c.line.rmse);
            // The study keeps the bound as a variance. The record writes its square root, which is
            // in lines like the RMSE beside it.
            EXPECT_EQ(numberOf(row, "freq_crb_lines"), std::sqrt(c.line.bound));
            EXPECT_EQ(numberOf(row, "amp_rmse_stderr_percent"), c.amplitude.rmseError);
            EXPECT_EQ(numberOf(row, "amp_efficiency"), *c.amplitude.efficiency);
        }
    }
    // Together with the check inside the loop this rules out surplus rows as well as missing ones.
    EXPECT_EQ(r, rows.size());
    // Two windows with three components each make six rows.
    EXPECT_EQ(rows.size(), 6U);
}

} // namespace
