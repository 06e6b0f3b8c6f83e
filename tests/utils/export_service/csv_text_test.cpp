#include "utils/export_service/csv_text.h"

#include <limits>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

struct Row {
    const char* name;
    QList<CsvRow> rows;
    const char* csv;
};

TEST(RowsToCsv, Dialect)
{
    const Row rows[] = {
        {"no rows give empty text", {}, ""},
        {"rows joined by CRLF, none after the last", {{"a", "b"}, {"c", "d"}}, "a,b\r\nc,d"},
        {"a row without cells is an empty line", {{"a"}, {}, {"b"}}, "a\r\n\r\nb"},
        {"an empty last row ends with the separator before it", {{"a"}, {}}, "a\r\n"},
        {"a comma quotes", {{"a,b"}}, "\"a,b\""},
        {"a double quote quotes and is doubled", {{"say \"hi\""}}, "\"say \"\"hi\"\"\""},
        {"a line feed quotes", {{"a\nb"}}, "\"a\nb\""},
        {"a carriage return quotes", {{"a\rb"}}, "\"a\rb\""},
        {"blanks at the ends are kept unquoted", {{"  padded  "}}, "  padded  "},
        {"an absent cell is null", {{CsvCell(), "x"}}, "null,x"},
        {"whole numbers as digits", {{0, 42, qint64(-9007199254740993)}}, "0,42,-9007199254740993"},
        {"a whole real keeps one decimal", {{3.0, -0.0, 0.0}}, "3.0,-0.0,0.0"},
        {"shortest exact form", {{2.5, 0.1, 12.34, 1.0 / 3}}, "2.5,0.1,12.34,0.3333333333333333"},
        {"large values positional below 1e21", {{1e20, 123456789012.5}}, "100000000000000000000.0,123456789012.5"},
        {"exponent form from 1e21", {{1e21, 1.5e300}}, "1e+21,1.5e+300"},
        {"small values positional down to 1e-6", {{0.000001, 0.00012}}, "0.000001,0.00012"},
        {"exponent form below 1e-6", {{1e-7, -2.5e-10}}, "1e-7,-2.5e-10"},
        {"non-finite values by name",
            {{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity()}},
            "NaN,Infinity,-Infinity"},
        {"the program's own text is written as it is", {{"-12.50", "=SUM(A1)"}}, "-12.50,=SUM(A1)"},
        {"numbers are never prefixed", {{-12.5, -3}}, "-12.5,-3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(rowsToCsv(r.rows), QString::fromUtf8(r.csv));
    }
}

TEST(RowsToCsv, OutsideTextThatAFormulaCouldRunIsNeutralised)
{
    const Row rows[] = {
        {"equals", {{CsvCell::outside("=HYPERLINK(\"http://x\")")}}, "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"plus, minus, at", {{CsvCell::outside("+1"), CsvCell::outside("-2"), CsvCell::outside("@SUM(A1)")}},
            "'+1,'-2,'@SUM(A1)"},
        {"tab", {{CsvCell::outside("\t=1")}}, "'\t=1"},
        {"carriage return, then quoted", {{CsvCell::outside("\r=1")}}, "\"'\r=1\""},
        {"anything else untouched", {{CsvCell::outside("Gin & Tonic"), CsvCell::outside(" =1"), CsvCell::outside("")}},
            "Gin & Tonic, =1,"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(rowsToCsv(r.rows), QString::fromUtf8(r.csv));
    }
}

} // namespace
