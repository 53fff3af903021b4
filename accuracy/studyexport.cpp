/*
 * Names and fills the export of a run: the records of each result are gathered in order into one
 * list, so the whole run goes out under a single header.
 */
#include "accuracy/studyexport.h"

#include "accuracy/recordcsv.h"
#include "studies/records.h"

#include <iterator>
#include <vector>

namespace studyexport {

QString suggestedName(std::span<const StudyResult> results)
{
    if (results.empty())
        return QStringLiteral("accuracy.csv");
    const StudyResult& last = results.back();
    // A result with a source gets a name without a harmonic: three results, the last with 1000
    // draws, give accuracy-tones-noisesweep-draws1000.csv.
    if (last.source)
        return QStringLiteral("accuracy-tones-noise%1-draws%2.csv")
            .arg(results.size() > 1 ? QStringLiteral("sweep") : QString::number(last.noise))
            .arg(last.drawsUsed);
    return QStringLiteral("accuracy-noise%1-freq%2-draws%3.csv")
        .arg(results.size() > 1 ? QStringLiteral("sweep") : QString::number(last.noise))
        .arg(last.harmonic)
        .arg(last.drawsUsed);
}

std::string csv(std::span<const StudyResult> results, std::uint64_t seed)
{
    std::vector<records::Record> rows;
    for (const StudyResult& result : results) {
        std::vector<records::Record> level = records::studyRecords(result, seed);
        // The level's list is a local about to go, so its records can be moved out.
        std::move(level.begin(), level.end(), std::back_inserter(rows));
    }
    return recordcsv::csv(rows);
}

} // namespace studyexport
