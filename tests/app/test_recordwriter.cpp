// Records as CSV, JSON and a table: values that do not exist, texts that need
// quoting or escaping, and numbers that must read back to the same double.
#include "app/recordwriter.h"
#include "tests/support/namedcase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testsupport::PrintTo;

// Two records with the same fields in the same order. 0.1 + 0.2 is not the double 0.3 and needs 17
// digits to read back; minus infinity and NaN stand for values that do not exist.
std::vector<records::Record> sample()
{
    return {
        {{"window", std::string("kaiser:8.6")},
         {"gain", records::number(0.1 + 0.2)},
         {"null_lobe", records::number(-std::numeric_limits<double>::infinity())},
         {"flag", true}},
        {{"window", std::string("a \"quoted\", name\n")},
         {"gain", records::number(1e-300)},
         {"null_lobe", records::number(std::nan(""))},
         {"flag", false}},
    };
}

// A text with a quote, a comma or a newline is put in quotes, its own quotes doubled and its
// newline kept, so the second record spans two lines of the output.
TEST(RecordWriter, CsvQuotesTextsAndLeavesMissingValuesEmpty)
{
    EXPECT_EQ(recordwriter::csv(sample()), "window,gain,null_lobe,flag\n"
                                           "kaiser:8.6,0.30000000000000004,,true\n"
                                           "\"a \"\"quoted\"\", name\n\",1e-300,,false\n");
}

TEST(RecordWriter, JsonParsesAndKeepsEveryValue)
{
    const std::string text = recordwriter::json({{"size", 2048.0}}, sample());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text;
    EXPECT_EQ(doc["settings"]["size"].toDouble(), 2048.0);
    const QJsonArray rows = doc["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["gain"].toDouble(), 0.1 + 0.2);
    EXPECT_TRUE(rows[0]["null_lobe"].isNull());
    // toBool(false) falls back to false, so a flag written as anything but a JSON boolean fails
    // here.
    EXPECT_EQ(rows[0]["flag"].toBool(false), true);
    EXPECT_EQ(rows[1]["window"].toString(), QStringLiteral("a \"quoted\", name\n"));
    EXPECT_EQ(rows[1]["gain"].toDouble(), 1e-300);
    EXPECT_TRUE(rows[1]["null_lobe"].isNull());
}

// Texts a window name or a message may carry: each comes back from a JSON
// parser as it went in, as a value and as a field name.
struct JsonText
{
    // Becomes part of the test's name, where googletest allows no spaces or punctuation.
    const char* name;
    std::string text;
};

class JsonTexts : public ::testing::TestWithParam<JsonText>
{
};

TEST_P(JsonTexts, ParseBackToTheSameString)
{
    const std::string& text = GetParam().text;
    const records::Record settings{{"note", text}};
    // The text is a value and also a field name, so both paths through the escaping are tried. No
    // case may use the text "window", which would give the row the same name twice.
    const records::Record row{{"window", text}, {text, 1.5}};
    const std::string json = recordwriter::json(settings, std::vector<records::Record>{row});
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << json;
    const QString expected = QString::fromStdString(text);
    EXPECT_EQ(doc["settings"]["note"].toString(), expected);
    const QJsonObject parsed = doc["rows"].toArray()[0].toObject();
    EXPECT_EQ(parsed["window"].toString(), expected);
    EXPECT_EQ(parsed[expected].toDouble(), 1.5) << json;
    // Two fields exactly: a name that was badly escaped could otherwise split or add one.
    EXPECT_EQ(parsed.size(), 2);
}

// The strings with control characters and with a NUL are given their lengths: built from a bare
// literal, "a\0b" would end after the a and test nothing.
INSTANTIATE_TEST_SUITE_P(
    Escapes, JsonTexts,
    ::testing::Values(
        JsonText{"Backslash", "C:\\bench\\kaiser:8.6"}, JsonText{"TrailingBackslash", "ends in \\"},
        JsonText{"BackslashBeforeQuote", "a\\\"b"}, JsonText{"Quotes", "\"quoted\" \"\""},
        JsonText{"ControlCharacters", std::string("\x01\x08\t\n\x0c\r\x1b\x1f", 8)},
        JsonText{"NulCharacter", std::string("a\0b", 3)}, JsonText{"Delete", "\x7f"},
        JsonText{"EnDash", "Dolph\u2013Chebyshev:100"}, JsonText{"Everything", "\\\"\x02\u2013/"}),
    testsupport::CaseName());

// An empty study must still give readers an object to parse, with rows that can be looped over.
TEST(RecordWriter, JsonWithNoRowsIsStillAnObject)
{
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromStdString(recordwriter::json({}, std::vector<records::Record>{})));
    ASSERT_TRUE(doc.isObject());
    EXPECT_TRUE(doc["rows"].toArray().isEmpty());
}

// The table is for reading: 0.1 + 0.2 shows as 0.3 where the CSV keeps all 17 digits, and a
// missing value is a dash, so that its column is not blank. Columns are as wide as their longest
// text plus two spaces.
TEST(RecordWriter, TableAlignsColumnsAndMarksMissingValues)
{
    EXPECT_EQ(recordwriter::table(std::vector<records::Record>{sample()[0]}),
              "window      gain  null_lobe  flag\n"
              "kaiser:8.6  0.3   -          true\n");
}

} // namespace
