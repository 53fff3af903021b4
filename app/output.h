// Where the commands write: data to standard output, written and flushed as
// given (no locale, no line-end translation); messages to standard error as
// one line "fftbench: MESSAGE" in the locale's encoding.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace commandline {

void writeOut(const std::string& data);
void writeOut(const QByteArray& data);
void writeError(const QString& message);

} // namespace commandline
