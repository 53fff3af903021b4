/*
 * Turns study results into CSV or JSON text, and carries what that text needs through shards as
 * labels. An unsplit run goes straight to studyText; a shard stores studyLabels, from which
 * studyOutput later rebuilds the same StudyOutput, so the two must stay exact inverses.
 */
#include "app/studyoutput.h"

#include <algorithm>

#include "app/recordwriter.h"
#include "studies/records.h"

#include <QCoreApplication>

#include <stdexcept>

namespace commandline {

namespace {

// Keys shared by the writing and the reading of labels: after a rename, shards already on disk
// fail as lacking the label.
const char* const kProgram = "program";
const char* const kSettings = "settings";
const char* const kNames = "window_names";

std::string programText()
{
    return "fftbench " + QCoreApplication::applicationVersion().toStdString();
}

// The rows of a study, each naming its window as the user did (a study's
// rows run window by window, each window's estimators together).
void appendStudyRows(std::vector<records::Record>& rows, const StudyResult& result,
                     std::uint64_t seed, const QStringList& names)
{
    std::vector<records::Record> studyRows = records::studyRecords(result, seed);
    // With 2 names and 6 result windows this is 3, so entries 0 to 2 take the first name and 3 to
    // 5 the second.
    const std::size_t perWindow =
        names.isEmpty() ? 1 : result.windows.size() / std::size_t(names.size());
    // Runs on across windows, so studyRecords must give one row per component in this same nested
    // order, with the window as field 0.
    std::size_t r = 0;
    for (std::size_t w = 0; w < result.windows.size(); ++w) {
        const QString& name = names[qsizetype(w / std::max<std::size_t>(perWindow, 1))];
        for (std::size_t c = 0; c < result.windows[w].components.size(); ++c)
            studyRows[r++][0] = records::windowField(name.toStdString());
    }
    rows.insert(rows.end(), studyRows.begin(), studyRows.end());
}

} // namespace

std::string studyText(const StudyOutput& output, const std::vector<StudyResult>& results, bool json)
{
    std::vector<records::Record> rows;
    for (const StudyResult& result : results)
        appendStudyRows(rows, result, output.seed, output.names);
    // The settings object reaches only the JSON; CSV holds the rows alone.
    return json ? recordwriter::jsonWithSettings(output.settingsObject, rows)
                : recordwriter::csv(rows);
}

std::vector<PartialStudy::Field> studyLabels(const StudyOutput& output)
{
    return {{kProgram, programText()},
            {kSettings, output.settingsObject},
            {kNames, output.names.join(QLatin1Char(',')).toStdString()}};
}

StudyOutput studyOutput(const std::vector<PartialStudy::Field>& labels, std::uint64_t seed)
{
    const auto label = [&](const char* name) {
        for (const auto& [key, value] : labels)
            if (key == name)
                return value;
        throw std::invalid_argument(std::string("the shards lack the label ") + name +
                                    " this program writes");
    };
    // Compared as whole text, so any difference in version refuses the merge.
    if (label(kProgram) != programText())
        throw std::invalid_argument("the shards were made by " + label(kProgram) + ", this is " +
                                    programText());
    return {label(kSettings), QString::fromStdString(label(kNames)).split(QLatin1Char(',')), seed};
}

} // namespace commandline
