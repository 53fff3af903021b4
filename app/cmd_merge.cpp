// fftbench merge: the shards of a split study (fftbench accuracy --shard)
// merged into the study's CSV or JSON, byte for byte the unsplit run's.
#include "app/commandline.h"
#include "app/commands.h"
#include "app/options.h"
#include "app/output.h"
#include "app/studyoutput.h"
#include "rchart/chartfiles.h"
#include "studies/partialstudy.h"
#include "studies/studymerge.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace commandline {

namespace {

// The run fails for files that cannot be merged; nothing is written then.
struct Refusal
{
    QString message;
};

// The files named, "-" replaced by the names on standard input, one a line.
QStringList fileNames(const QStringList& arguments)
{
    // A usage error, not a Refusal: it passes through mergeCommand to run, which answers
    // kUsageError instead of kRunFailure.
    if (arguments.isEmpty())
        throw UsageError{QStringLiteral("no shard files to merge: give FILE... or - to read "
                                        "their names from standard input")};
    QStringList names;
    bool listRead = false;
    for (const QString& argument : arguments) {
        if (argument != QLatin1String("-")) {
            names << argument;
            continue;
        }
        // The first - has read standard input to its end, so a second could add no names.
        if (listRead)
            throw UsageError{QStringLiteral("- is given twice; standard input is read once")};
        listRead = true;
        QTextStream in(stdin);
        // readLine gives a null string at the end of input but an empty one for a blank line, so
        // blank lines are skipped without ending the list. A - within the list is kept as a plain
        // name, not expanded again.
        for (QString line = in.readLine(); !line.isNull(); line = in.readLine())
            if (!line.trimmed().isEmpty())
                names << line.trimmed();
    }
    return names;
}

ShardFile readShard(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw Refusal{
            // Both values go into one arg call, which fills the places in a single pass: a file
            // named a%2 keeps its %2 instead of having the error text put there.
            QStringLiteral("cannot read \u201c%1\u201d: %2").arg(name, file.errorString())};
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got when a read fails, so the error state is checked before the
    // bytes count as the file's whole content.
    if (file.error() != QFileDevice::NoError)
        throw Refusal{
            QStringLiteral("cannot read \u201c%1\u201d: %2").arg(name, file.errorString())};
    try {
        return {name.toStdString(),
                partialstudy::read(std::string_view(bytes.constData(), std::size_t(bytes.size())))};
    } catch (const PartialStudyError& e) {
        throw Refusal{QStringLiteral("\u201c%1\u201d is not a whole shard of a study: %2")
                          .arg(name, QString::fromStdString(e.what()))};
    }
}

// Reading, merging and formatting are all done before the output is touched, so a bad shard or a
// set that cannot be merged leaves an existing output file as it was and standard output empty.
int mergeFiles(const QStringList& names, bool partial, bool json, const QString& outputPath)
{
    std::vector<ShardFile> files;
    for (const QString& name : names)
        files.push_back(readShard(name));
    MergedStudy merged;
    StudyOutput output;
    try {
        merged = studymerge::merge(files, partial);
        output = studyOutput(merged.study.labels, merged.study.seed);
    } catch (const std::exception& e) {
        throw Refusal{QStringLiteral("cannot merge: %1").arg(QString::fromStdString(e.what()))};
    }
    const std::string text = studyText(output, merged.results, json);
    if (!outputPath.isEmpty() && outputPath != QLatin1String("-")) {
        if (const auto failure =
                chartfiles::saveBytes(outputPath, text.data(), qint64(text.size())))
            throw Refusal{
                QStringLiteral("cannot write \u201c%1\u201d: %2").arg(outputPath, *failure)};
    } else {
        writeOut(text);
    }
    // The note goes to standard error after the data, so it does not mix with the CSV or JSON on
    // standard output, and a partial result still ends with kSuccess.
    if (!merged.missing.empty())
        writeError(QStringLiteral("a partial result: it covers %1 of the study's %2 draws; %3")
                       .arg(merged.drawsCovered)
                       .arg(merged.drawsTotal)
                       .arg(QString::fromStdString(merged.missing)));
    return kSuccess;
}

} // namespace

int mergeCommand(const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption formatOption(QStringLiteral("format"),
                                          "Output: csv (default) or json.", "FORMAT", "csv");
    const QCommandLineOption partialOption(
        QStringLiteral("partial"),
        "Merge the shards that are there when some are missing, and say how many draws the "
        "result covers.");
    const QCommandLineOption outputOption(QStringLiteral("output"),
                                          "Write to FILE instead of standard output.", "FILE");
    parser.addOptions({formatOption, partialOption, outputOption});
    if (!parse(parser, args,
               QStringLiteral("Merges the shards of a study split with fftbench accuracy --shard "
                              "into the study's result, as the unsplit run writes it."),
               QStringLiteral("FILE...")))
        return kSuccess;
    // Checked before fileNames runs, so a bad --format is reported without first waiting for names
    // on standard input.
    const bool json = choice(parser, formatOption, {"csv", "json"}) == "json";
    const QStringList names = fileNames(parser.positionalArguments());
    // Refusal is not derived from std::exception, so it has to be caught here: the handlers in run
    // would not turn it into a message and an exit status.
    try {
        return mergeFiles(names, parser.isSet(partialOption), json, parser.value(outputOption));
    } catch (const Refusal& refusal) {
        writeError(refusal.message);
        return kRunFailure;
    }
}

} // namespace commandline
