// The entry of the commands: the toolkit started without a screen, the
// command chosen by name, and a usage error or failure turned into its
// message and exit status. The commands themselves are in cmd_*.cpp.
#include "app/commandline.h"

#include "app/commands.h"
#include "app/options.h"
#include "app/output.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace commandline {

namespace {

const char* const kProgramHelp =
    "Usage: fftbench [COMMAND [OPTIONS]]\n"
    "       fftbench FILE\n"
    "\n"
    "Without a command the window opens. With one, the result is printed or\n"
    "saved without a window, and the program exits. With a recording's FILE\n"
    "(WAV, FLAC, OGG, AIFF and whatever libsndfile reads; CSV; NumPy .npy)\n"
    "the window opens and the Signal window shows the recording.\n"
    "\n"
    "Commands:\n"
    "  export    write a chart's data (CSV) and picture (PNG, SVG)\n"
    "  measure   print the measurement panel's content\n"
    "  figures   print the figures of merit of weighting windows\n"
    "  accuracy  run a Monte Carlo accuracy study of the estimates, or a shard of it\n"
    "  merge     merge the shards of a split study into its result\n"
    "  dynamic   print a converter's figures: SNR, SINAD, THD, SFDR, ENOB\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help; COMMAND --help shows a command's options\n"
    "  -v, --version  show the program's version\n";

struct Command
{
    const char* name;
    int (*run)(const QStringList& args);
};
const Command kCommands[] = {{"export", exportCommand},   {"measure", measureCommand},
                             {"figures", figuresCommand}, {"accuracy", accuracyCommand},
                             {"merge", mergeCommand},     {"dynamic", dynamicCommand}};

int dispatch(const QStringList& args)
{
    const QString command = args.value(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        writeOut(std::string(kProgramHelp));
        return kSuccess;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        writeOut(QStringLiteral("fftbench %1\n")
                     .arg(QCoreApplication::applicationVersion())
                     .toStdString());
        return kSuccess;
    }
    for (const Command& known : kCommands) {
        if (command == QLatin1String(known.name))
            return known.run(args);
    }
    // A lone word is a command or a file (recordingToOpen); reaching here,
    // it is neither.
    const bool loneWord = args.size() == 2 && !command.startsWith(QLatin1Char('-'));
    throw UsageError{QStringLiteral("unknown command \u201c%1\u201d%2; commands are export, "
                                    "measure, figures, accuracy, merge and dynamic (see fftbench "
                                    "--help)")
                         .arg(command, loneWord
                                           ? QStringLiteral(", and no file of that name exists")
                                           : QString())};
}

// Standard error carries the command's own messages and the toolkit's
// warnings (a platform that cannot start says why), but not its note on the
// runtime folder it makes up when none is set, which every run as root or
// in a container would print.
void dropRuntimeFolderNote(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg ||
        text.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

} // namespace

QString recordingToOpen(int argc, char** argv)
{
    if (argc != 2)
        return {};
    const QString word = QString::fromLocal8Bit(argv[1]);
    if (word.isEmpty() || word.startsWith(QLatin1Char('-')))
        return {};
    for (const Command& known : kCommands) {
        if (word == QLatin1String(known.name))
            return {};
    }
    return QFileInfo::exists(word) ? word : QString();
}

int run(int argc, char** argv)
{
    qInstallMessageHandler(dropRuntimeFolderNote);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The toolkit sees the program's name only: the options are ours.
    int toolkitArgc = 1;
    char* programOnly[] = {argv[0], nullptr};
    // A study and a merge need no platform: their many runs on a cluster
    // skip loading one, which is most of the program's start. Nor do the
    // help and the version, which a script may ask for as often.
    static const QStringList kCoreOnly{QStringLiteral("accuracy"),  QStringLiteral("merge"),
                                       QStringLiteral("--help"),    QStringLiteral("-h"),
                                       QStringLiteral("--version"), QStringLiteral("-v")};
    const bool coreOnly = kCoreOnly.contains(args.value(1));
    const std::unique_ptr<QCoreApplication> app =
        coreOnly ? std::make_unique<QCoreApplication>(toolkitArgc, programOnly)
                 : std::make_unique<QApplication>(toolkitArgc, programOnly);
    QCoreApplication::setApplicationVersion(QStringLiteral(FFTBENCH_VERSION));
    try {
        return dispatch(args);
    } catch (const UsageError& e) {
        writeError(e.message);
        return kUsageError;
    } catch (const std::exception& e) {
        writeError(QString::fromLocal8Bit(e.what()));
        return kRunFailure;
    }
}

} // namespace commandline
