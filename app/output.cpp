/*
 * Passes bytes to the C streams by explicit length, so zero bytes inside the data survive, and
 * flushes standard output after each write.
 */
#include "app/output.h"

#include <cstdio>

namespace commandline {

void writeOut(const std::string& data)
{
    std::fwrite(data.data(), 1, data.size(), stdout);
    std::fflush(stdout);
}

void writeOut(const QByteArray& data)
{
    std::fwrite(data.constData(), 1, std::size_t(data.size()), stdout);
    std::fflush(stdout);
}

void writeError(const QString& message)
{
    std::fprintf(stderr, "fftbench: %s\n", message.toLocal8Bit().constData());
}

} // namespace commandline
