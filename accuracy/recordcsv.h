// Records (studies/records.h) as CSV, the one writer both the command line
// and the window's study export use, so a file saved from either reads the
// same. Numbers are written in the shortest form that reads back to the same
// value, with "." as decimal point whatever the locale.
#pragma once

#include "studies/records.h"

#include <span>
#include <string>

namespace recordcsv {

// A header row of the first record's field names, then one row per record;
// a field with no value is an empty cell. Empty for no records.
std::string csv(std::span<const records::Record> rows);

} // namespace recordcsv
