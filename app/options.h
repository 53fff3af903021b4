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

// --window, --noise, --freq, --type and --log-y: what the bench is asked
// to show.
void addSettingsOptions(QCommandLineParser& parser);
RunSettings readSettings(const QCommandLineParser& parser);
// The settings as the records' "settings" object: window as given, noise,
// freq, type by its command-line name, log_y.
records::Record settingsRecord(const RunSettings& settings);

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
