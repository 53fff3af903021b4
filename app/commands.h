// The commands, one unit each. Each takes the whole argument list (program,
// command, then its options), prints its result and answers the exit status
// (commandline.h); a bad invocation throws UsageError (options.h) before
// anything is written.
#pragma once

#include <QStringList>

namespace commandline {

// A chart's data and picture as the window's context menu writes them.
int exportCommand(const QStringList& args);
// The measurement panel's content, as a table or JSON.
int measureCommand(const QStringList& args);
// The figures of merit of any windows.
int figuresCommand(const QStringList& args);
// A Monte Carlo accuracy study, or a sweep of studies over noise levels, or
// one shard of either.
int accuracyCommand(const QStringList& args);
// The shards of a split study merged into its result.
int mergeCommand(const QStringList& args);
// A converter's figures (SNR, SINAD, THD, SFDR, ENOB) of a signal or recording.
int dynamicCommand(const QStringList& args);

} // namespace commandline
