/*
 * Hands every caller one mutex, constructed thread-safely on first use.
 */
#include "benchcore/fftwsupport.h"

namespace fftwsupport {

std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace fftwsupport
