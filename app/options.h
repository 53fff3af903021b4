// What every command shares: the bench settings' options, the parsing of a
// command's arguments and the validators of its values. Each validator
// answers the value or throws UsageError, whose message names the option
// first, then the bad text and what is accepted.
#pragma once

#include "app/benchrun.h"
#include "estimation/estimatorkind.h"
#include "fourier/windowspec.h"
#include "studies/records.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace commandline {

// A usage error (exit status kUsageError): one line, no "fftbench: " prefix.
struct UsageError
{
    QString message;
};

// Parses args (program, command, then the command's options) with the
// options already added to parser. Answers false when help was asked for
// and has been printed, "Usage: fftbench COMMAND [options]" first. Throws
// UsageError for an unknown option, a missing value or a stray argument. A
// command that takes arguments names them (files: "FILE..."), and then none is
// stray.
bool parse(QCommandLineParser& parser, const QStringList& args, const QString& description,
           const QString& files = {});

// The settings' options, in groups: each command takes only the groups it
// reads, so its --help offers nothing it ignores.
struct SettingsGroups
{
    // --window NAME, by default this window (None: no weighting); none for a
    // command that weights with windows of its own.
    std::optional<fourier::WindowSpec> window = fourier::WindowSpec{};
    // --noise and --freq: the bench's test signal.
    bool benchSignal = false;
    // --type and --log-y: the spectrum chart the window draws.
    bool spectrumChart = false;
};
void addSettingsOptions(QCommandLineParser& parser, const SettingsGroups& groups);
// The settings the groups' options give; a setting of a group the command
// does not take keeps the request's default.
RunSettings readSettings(const QCommandLineParser& parser, const SettingsGroups& groups);
// The settings as the records' "settings" object: those of the groups, the
// window as given and the type by its command-line name.
records::Record settingsRecord(const RunSettings& settings, const SettingsGroups& groups);
// Throws UsageError when --noise or --freq is given though the signal is
// another (signal names it, e.g. "--tones"); groups say whether the command
// takes them at all.
void refuseBenchSignal(const QCommandLineParser& parser, const SettingsGroups& groups,
                       const QString& signal);

// What went wrong in a computation on a signal's samples (an overflow of
// samples too large to transform), for a message that names the signal: the
// text of e without the name of the transform, which a command's transforms
// do not have.
QString faultText(const std::exception& e);

// Runs compute, a computation on a signal; a floating-point fault in it
// (numbers too large to compute with) is thrown again naming the signal:
// as a UsageError when options make the signal (signal is then e.g.
// "--tones “100:1e308”"), else as a run failure (signal a file's
// name).
void computeOnSignal(const QString& signal, bool fromOptions, const std::function<void()>& compute);

// A whole number in low..high.
int wholeNumber(const QCommandLineParser& parser, const QCommandLineOption& option, int low,
                int high);
// One of accepted, compared exactly.
QString choice(const QCommandLineParser& parser, const QCommandLineOption& option,
               const QStringList& accepted);
// A window as parseWindowSpec reads it; option ("--window") heads the message.
fourier::WindowSpec windowSpec(const QString& option, const QString& text);

// --windows LIST: comma-separated window names, by default the window list's
// eight.
QCommandLineOption windowsOption();
struct WindowList
{
    // As given, trimmed (the records repeat them), and as parsed.
    QStringList names;
    std::vector<fourier::WindowSpec> parsed;
};
WindowList windowList(const QCommandLineParser& parser, const QCommandLineOption& option);

// An estimator by its name (--estimator NAME), and a comma-separated list
// of them or "all" (--estimators LIST); an unknown name heads the message
// with the option and lists the accepted names.
EstimatorKind estimatorValue(const QString& text);
std::vector<EstimatorKind> estimatorList(const QString& text);

} // namespace commandline
