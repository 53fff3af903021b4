// Numbers as people and files write them: one reading for the tone lists,
// the noise and quantiser texts and the fields of a CSV recording, so that
// what one accepts the other does too.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace numbertext {

// text without the spaces and tabs around it.
inline std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The whole of text (spaces around it and a leading '+' allowed) as a number
// in the C locale, whatever the user's locale; empty where any of it is not.
// "nan" and "inf" read as themselves: the caller says whether they are
// numbers it takes.
inline std::optional<double> number(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace numbertext
