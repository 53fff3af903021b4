// Records as CSV, JSON and a table: values that do not exist, texts that need
// quoting or escaping, and numbers that must read back to the same double.
#include "app/recordwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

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
    EXPECT_EQ(rows[0]["flag"].toBool(false), true);
    EXPECT_EQ(rows[1]["window"].toString(), QStringLiteral("a \"quoted\", name\n"));
    EXPECT_EQ(rows[1]["gain"].toDouble(), 1e-300);
    EXPECT_TRUE(rows[1]["null_lobe"].isNull());
}

TEST(RecordWriter, JsonWithNoRowsIsStillAnObject)
{
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromStdString(recordwriter::json({}, std::vector<records::Record>{})));
    ASSERT_TRUE(doc.isObject());
    EXPECT_TRUE(doc["rows"].toArray().isEmpty());
}

TEST(RecordWriter, TableAlignsColumnsAndMarksMissingValues)
{
    EXPECT_EQ(recordwriter::table(std::vector<records::Record>{sample()[0]}),
              "window      gain  null_lobe  flag\n"
              "kaiser:8.6  0.3   -          true\n");
}

} // namespace
