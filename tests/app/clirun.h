// The program run as a user's script runs it: a whole process, without a
// display, its output read to the end. For the tests of commands that are
// about what a process prints and how it exits.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace clirun {

struct Outcome
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// fftbench with args, no display and no platform chosen, so the command
// must do without either.
inline Outcome fftbench(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(FFTBENCH_EXE), args);
    EXPECT_TRUE(process.waitForFinished(60000)) << args.join(' ').toStdString();
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace clirun
