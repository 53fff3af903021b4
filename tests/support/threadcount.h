// How many threads this process has, from the kernel's list of them: what a
// test reads to show that work stopped leaves no thread behind.
#pragma once

#include <filesystem>

namespace testsupport {

inline int threadsRunning()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

} // namespace testsupport
