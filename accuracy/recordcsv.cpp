/*
 * Turns a list of records into CSV text in one string, taking the header from the first record and
 * choosing how to write each cell by the type its value holds.
 */
#include "accuracy/recordcsv.h"

#include "rchart/chartexport.h"

namespace recordcsv {

namespace {

void writeValue(chartexport::CsvText& text, const records::Value& value)
{
    if (const double* v = std::get_if<double>(&value))
        text.number(*v);
    else if (const std::string* s = std::get_if<std::string>(&value))
        text.field(*s);
    else if (const bool* yes = std::get_if<bool>(&value))
        text.field(*yes ? "true" : "false");
    else
        text.empty();
}

} // namespace

std::string csv(std::span<const records::Record> rows)
{
    std::string out;
    if (rows.empty())
        return out;
    chartexport::CsvText text(out);
    // Later rows are written by position and are not matched against these names, so the records
    // must share the same fields in the same order.
    for (const records::Field& field : rows.front())
        text.field(field.name);
    text.endRow();
    for (const records::Record& row : rows) {
        for (const records::Field& field : row)
            writeValue(text, field.value);
        text.endRow();
    }
    return out;
}

} // namespace recordcsv
