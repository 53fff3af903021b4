/*
 * Formats records as text in memory and leaves the printing to the caller. CSV is delegated to
 * recordcsv; both JSON documents and single objects go through appendJsonObject, so settings and
 * rows are written alike; tables turn each value into a cell and let columns align them. Numbers
 * all pass through std::to_chars here, which ignores the locale.
 */
#include "app/recordwriter.h"

#include "accuracy/recordcsv.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <type_traits>

namespace recordwriter {

namespace {

// Without a format this gives the shortest text that reads back to the same double, so 0.1 stays
// "0.1" and 100000 becomes "1e+05". With a format and precision it rounds instead, as the table
// wants.
template <typename... Args> std::string charsOf(double value, Args... format)
{
    // Longest shortest form of a double: sign, 17 digits, point, exponent.
    char digits[32];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value, format...);
    return {digits, r.ptr};
}

void appendJsonString(std::string& out, const std::string& text)
{
    out.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The comparison above is made on the unsigned byte because plain char may be signed:
            // UTF-8 bytes from 0x80 up would otherwise be negative and be escaped as control
            // characters instead of being copied.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out.append(escaped);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

void appendJsonObject(std::string& out, const records::Record& record)
{
    out.push_back('{');
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (i > 0)
            out.append(", ");
        appendJsonString(out, record[i].name);
        out.append(": ");
        // Types are matched exactly, so a bool is never written as a number. The last branch takes
        // the alternative that holds no value.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, double>)
                    out.append(charsOf(v));
                else if constexpr (std::is_same_v<T, std::string>)
                    appendJsonString(out, v);
                else if constexpr (std::is_same_v<T, bool>)
                    out.append(v ? "true" : "false");
                else
                    out.append("null");
            },
            record[i].value);
    }
    out.push_back('}');
}

std::string tableCell(const records::Value& value)
{
    // Six significant digits as printf's %g has them: 1234.5678 is shown as 1234.57.
    if (const double* v = std::get_if<double>(&value))
        return charsOf(*v, std::chars_format::general, 6);
    if (const std::string* text = std::get_if<std::string>(&value))
        return *text;
    if (const bool* yes = std::get_if<bool>(&value))
        return *yes ? "true" : "false";
    return "-";
}

} // namespace

std::string csv(std::span<const records::Record> rows)
{
    return recordcsv::csv(rows);
}

std::string json(const records::Record& settings, std::span<const records::Record> rows)
{
    return jsonWithSettings(jsonObject(settings), rows);
}

std::string jsonObject(const records::Record& record)
{
    std::string out;
    appendJsonObject(out, record);
    return out;
}

// settingsObject is inserted as it stands, without escaping, so it must already be valid JSON.
// Separators go before each row but the first, which leaves no trailing comma; with no rows the
// array is simply empty.
std::string jsonWithSettings(const std::string& settingsObject,
                             std::span<const records::Record> rows)
{
    std::string out = "{\"settings\": " + settingsObject;
    out.append(",\n \"rows\": [");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out.append(i > 0 ? ",\n  " : "\n  ");
        appendJsonObject(out, rows[i]);
    }
    out.append("\n ]}\n");
    return out;
}

std::string table(std::span<const records::Record> rows)
{
    // The header comes from the first record, so without one there is not even a header line.
    if (rows.empty())
        return {};
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> header;
    for (const records::Field& field : rows.front())
        header.push_back(field.name);
    cells.push_back(header);
    for (const records::Record& row : rows) {
        std::vector<std::string> line;
        for (const records::Field& field : row)
            line.push_back(tableCell(field.value));
        cells.push_back(std::move(line));
    }
    return columns(cells);
}

// Takes two passes, since widths must be known before anything is written. Lines may differ in
// length; widths grows to the longest.
std::string columns(const std::vector<std::vector<std::string>>& lines)
{
    std::vector<std::size_t> widths;
    for (const auto& line : lines) {
        widths.resize(std::max(widths.size(), line.size()), 0);
        for (std::size_t c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], line[c].size());
    }
    std::string out;
    for (const auto& line : lines) {
        for (std::size_t c = 0; c < line.size(); ++c) {
            out.append(line[c]);
            // Two blanks separate columns: "ab" in a column 4 wide is followed by 4 - 2 + 2 = 4.
            // The last cell of a line gets none, so lines have no trailing blanks.
            if (c + 1 < line.size())
                out.append(widths[c] - line[c].size() + 2, ' ');
        }
        out.push_back('\n');
    }
    return out;
}

} // namespace recordwriter
