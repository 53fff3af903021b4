// printf-style text for messages (GCC 12's library has no std::format),
// always in the C locale's number forms since the figures' code sets none.
#pragma once

#include <cstdio>
#include <string>

template <typename... Args> std::string printed(const char* format, Args... args)
{
    const int length = std::snprintf(nullptr, 0, format, args...);
    std::string text(std::size_t(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}
