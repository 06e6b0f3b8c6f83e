/*
 * Checks the table that turns SIC codes into descriptions, first with a two-row sample, then with
 * files written for the purpose, and last with the resource the application ships. Lookups accept
 * a few spellings of a code, and a label falls back to the code as given when nothing is found. A
 * source that cannot be read yields an empty table, not an exception. The process-wide table is
 * tested apart from the others because its state outlives a test.
 */
#include "utils/suppliers/sic_codes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ravelin::SicCodes;
using ravelin::SicCodeTable;

namespace {

// One code that begins with a zero and one that does not.
SicCodeTable sampleTable()
{
    return SicCodeTable({{QStringLiteral("01110"), QStringLiteral("Growing of cereals")},
                         {QStringLiteral("47250"), QStringLiteral("Retail sale of beverages")}});
}

// The directory belongs to the caller and must outlive any reading of the file, as it is removed
// with its object. The file is closed when the function returns, which flushes the content before
// anyone loads it. A failed write marks the test as failed but still returns the path.
QString writeFile(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("sic_codes.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        ADD_FAILURE() << "could not write " << path.toStdString();
    return path;
}

// Blanks around the code are ignored. A shorter code is padded to five digits, so "1110" finds
// 01110, and a surplus zero is dropped, so "047250" finds 47250. The two are not combined:
// "001110" finds nothing, though dropping one zero would give a held code.
TEST(SicCodeTable, DescribesCodesInTheirUsualForms)
{
    struct Row {
        const char* name;
        QString code;
        std::optional<QString> expected;
    };
    const std::optional<QString> cereals = QStringLiteral("Growing of cereals");
    const std::optional<QString> beverages = QStringLiteral("Retail sale of beverages");
    const Row rows[] = {
        {"as stored", QStringLiteral("47250"), beverages},
        {"blanks around", QStringLiteral("  47250\t"), beverages},
        {"leading zero kept", QStringLiteral("01110"), cereals},
        {"leading zero dropped, padded back", QStringLiteral("1110"), cereals},
        {"four digits with blanks, padded back", QStringLiteral(" 1110 "), cereals},
        {"extra leading zero on a full code", QStringLiteral("047250"), beverages},
        {"two leading zeros, six characters", QStringLiteral("001110"), std::nullopt},
        {"unknown code", QStringLiteral("99999"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"only zeros", QStringLiteral("0000"), std::nullopt},
    };
    const SicCodeTable table = sampleTable();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(table.describe(row.code), row.expected);
    }
}

// The label shows the code as it was passed in, not the form that matched, so "1110" stays four
// digits long. For an unknown code the input comes back unchanged, even with its blanks.
TEST(SicCodeTable, LabelJoinsCodeAndDescriptionWithAnEmDash)
{
    const SicCodeTable table = sampleTable();
    EXPECT_EQ(table.labelled(QStringLiteral("47250")), QStringLiteral("47250 \u2014 Retail sale of beverages"));
    EXPECT_EQ(table.labelled(QStringLiteral("1110")), QStringLiteral("1110 \u2014 Growing of cereals"));
    EXPECT_EQ(table.labelled(QStringLiteral("12345")), QStringLiteral("12345"));
    EXPECT_EQ(table.labelled(QStringLiteral(" 001110 ")), QStringLiteral(" 001110 "));
}

// Numbers, booleans and null take their JSON spelling, and arrays and objects are written
// compactly: [1, "a"] becomes [1,"a"]. None of them is skipped, so all seven entries count.
TEST(SicCodeTable, ValuesThatAreNotTextAreKeptAsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SicCodeTable table = SicCodeTable::load(writeFile(
        dir, R"({"10000": "Text", "20000": 12, "30000": 1.5, "40000": true, "50000": null, "60000": [1, "a"], "70000": {"k": 2}})"));
    ASSERT_EQ(table.size(), 7);
    EXPECT_EQ(table.describe(QStringLiteral("10000")), QStringLiteral("Text"));
    EXPECT_EQ(table.describe(QStringLiteral("20000")), QStringLiteral("12"));
    EXPECT_EQ(table.describe(QStringLiteral("30000")), QStringLiteral("1.5"));
    EXPECT_EQ(table.describe(QStringLiteral("40000")), QStringLiteral("true"));
    EXPECT_EQ(table.describe(QStringLiteral("50000")), QStringLiteral("null"));
    EXPECT_EQ(table.describe(QStringLiteral("60000")), QStringLiteral(R"([1,"a"])"));
    EXPECT_EQ(table.describe(QStringLiteral("70000")), QStringLiteral(R"({"k":2})"));
}

// Nothing is salvaged from a broken source: the truncated row starts with a well-formed code, yet
// the table stays empty. An array is refused even when it holds a fitting object, since the codes
// must be keys at the top level.
TEST(SicCodeTable, UnreadableSourceGivesAnEmptyTable)
{
    struct Row {
        const char* name;
        std::optional<QByteArray> content; // nothing: the file is missing
    };
    const Row rows[] = {
        {"missing file", std::nullopt},
        {"not JSON", QByteArray("01110: Growing of cereals")},
        {"truncated JSON", QByteArray(R"({"01110": "Growing of cer)")},
        {"JSON array", QByteArray(R"([{"01110": "Growing of cereals"}])")},
        {"empty file", QByteArray()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh directory for each row, so that absent.json cannot exist.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The empty-file row holds an empty byte array, which is still a value, so a file of no
        // bytes is written; only the first row takes the missing path.
        const QString path = row.content ? writeFile(dir, *row.content) : dir.filePath(QStringLiteral("absent.json"));
        // Declared outside the macro below, which runs its statement in a scope of its own.
        SicCodeTable table;
        EXPECT_NO_THROW(table = SicCodeTable::load(path));
        EXPECT_EQ(table.size(), 0);
        EXPECT_EQ(table.describe(QStringLiteral("01110")), std::nullopt);
        EXPECT_EQ(table.labelled(QStringLiteral("01110")), QStringLiteral("01110"));
    }
}

TEST(SicCodeTable, ShippedResourceHoldsTheCondensedList)
{
    const SicCodeTable table = SicCodeTable::load(SicCodes::resourcePath);
    // A lower bound rather than an exact count, so small changes to the list do not break the
    // test.
    EXPECT_GT(table.size(), 700);
    EXPECT_EQ(table.describe(QStringLiteral("01110")),
              QStringLiteral("Growing of cereals (except rice), leguminous crops and oil seeds"));
    EXPECT_EQ(table.describe(QStringLiteral("47250")), QStringLiteral("Retail sale of beverages in specialised stores"));
    EXPECT_EQ(table.describe(QStringLiteral("56302")), QStringLiteral("Public houses and bars"));
    EXPECT_EQ(table.describe(QStringLiteral("99999")), QStringLiteral("Dormant Company"));
    EXPECT_EQ(table.describe(QStringLiteral("74990")), QStringLiteral("Non-trading company"));
}

// The only test that touches the process-wide table, so it sees it before loading.
TEST(SicCodes, LoadsOnceAndKeepsTheFirstTable)
{
    // Before loading, lookups behave as on an empty table and do not load it by themselves. These
    // two checks must stay ahead of the first load.
    EXPECT_EQ(SicCodes::describe(QStringLiteral("56302")), std::nullopt);
    EXPECT_EQ(SicCodes::labelled(QStringLiteral("56302")), QStringLiteral("56302"));

    SicCodes::ensureLoaded();
    EXPECT_EQ(SicCodes::describe(QStringLiteral(" 56302 ")), QStringLiteral("Public houses and bars"));
    EXPECT_EQ(SicCodes::labelled(QStringLiteral("1110")),
              QStringLiteral("1110 \u2014 Growing of cereals (except rice), leguminous crops and oil seeds"));

    // Loading this path would leave an empty table, so the description still being found shows
    // that a second call does nothing, even with another path.
    SicCodes::ensureLoaded(QStringLiteral(":/no/such/table.json"));
    EXPECT_EQ(SicCodes::describe(QStringLiteral("56302")), QStringLiteral("Public houses and bars"));
}

} // namespace
