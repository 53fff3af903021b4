// Records (studies/records.h) as the text the command line prints: CSV as
// the window exports its data, JSON for scripts and notebooks, and an aligned
// table for people. Numbers are written in the shortest form that reads back
// to the same value, with "." as decimal point whatever the locale.
#pragma once

#include "studies/records.h"

#include <span>
#include <string>
#include <vector>

namespace recordwriter {

// recordcsv::csv: a header row of the first record's field names, then one
// row per record; a field with no value is an empty cell.
std::string csv(std::span<const records::Record> rows);

// {"settings": {…}, "rows": [{…}, …]} with a field with no value as null,
// one row per line, ending in a line end.
std::string json(const records::Record& settings, std::span<const records::Record> rows);
// The same with the settings object already written (as jsonObject writes it).
std::string jsonWithSettings(const std::string& settingsObject,
                             std::span<const records::Record> rows);
// One record as a JSON object on one line, {"name": value, …}.
std::string jsonObject(const records::Record& record);

// Columns padded to their widest cell, a header row of field names; numbers
// with six significant digits, a field with no value as "-".
std::string table(std::span<const records::Record> rows);

// Lines of cells as text, each column padded to its widest cell.
std::string columns(const std::vector<std::vector<std::string>>& lines);

} // namespace recordwriter
