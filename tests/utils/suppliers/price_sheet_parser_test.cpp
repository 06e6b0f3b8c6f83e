/*
 * Runs whole CSV files and workbooks, built in memory, through the parser and checks the rows, the
 * counts and the messages that come back. A template says which column holds which field; the
 * parser decodes the bytes, cuts them into cells and maps each row to a product, a failure or
 * nothing. A template that cannot work, an oversized file or a missing sheet comes back as a
 * failed result, whereas bytes that are no workbook throw.
 */
#include "utils/suppliers/price_sheet_parser.h"

#include "platform/error.h"
#include "utils/export_service/file_read_limits.h"
#include "utils/export_service/xlsx_workbook.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QString kList = QStringLiteral("pl1");
const QString kSheetSupplier = QStringLiteral("s1");

// Name, code, case price, bottle price, RRP, comments, pack, size, strength.
SupplierParsingTemplate everyColumn()
{
    // The number of header rows is left at its default, which skips one row; the CSV texts below
    // therefore open with a heading or a bare "h" unless a case sets another number.
    SupplierParsingTemplate t;
    t.supplierId = kSheetSupplier;
    t.nameColumn = 0;
    t.codeColumn = 1;
    t.priceColumn = 2;
    t.bottlePriceColumn = 3;
    t.rrpColumn = 4;
    t.commentsColumn = 5;
    t.packSizeColumn = 6;
    t.unitSizeColumn = 7;
    t.abvColumn = 8;
    return t;
}

PriceSheetParseResult csv(const QByteArray& bytes, const SupplierParsingTemplate& t = everyColumn())
{
    return parseCsvBytes(bytes, kList, kSheetSupplier, t);
}

TEST(PriceSheetCsv, ReadsEachFieldOfARow)
{
    // The case price is quoted because it holds a comma, which would otherwise cut it in two and
    // shift the later cells by one column.
    const PriceSheetParseResult read = csv("Name,Code,Case,Bottle,RRP,Notes,Pack,Size,ABV\n"
                                           "Kestrel Gin,KG1,\"£1,234.50\",£21.00,32.99, new ,6,70 CL,40%\n");
    ASSERT_EQ(read.products.size(), 1);
    EXPECT_EQ(read.successCount, 1);
    EXPECT_EQ(read.failCount, 0);
    EXPECT_EQ(read.error, std::nullopt);
    const SupplierProduct& row = read.products[0];
    // The id is built from the size as normalised, 70cl, and not from the 70 CL in the sheet, so
    // another spelling of the same size keeps the same id.
    EXPECT_EQ(row.id, SupplierProduct::stableId(kSheetSupplier, "KG1", "Kestrel Gin", "70cl"));
    EXPECT_EQ(row.supplierId, kSheetSupplier);
    EXPECT_EQ(row.priceListId, kList);
    EXPECT_EQ(row.supplierName, "Kestrel Gin");
    EXPECT_EQ(row.supplierCode, "KG1");
    EXPECT_DOUBLE_EQ(row.price, 1234.5);
    EXPECT_EQ(row.bottlePrice, 21.0);
    EXPECT_EQ(row.rrp, 32.99);
    EXPECT_EQ(row.comments, "new");
    EXPECT_EQ(row.packSize, 6);
    EXPECT_EQ(row.unitSize, "70cl");
    EXPECT_EQ(row.abv, 40.0);
    EXPECT_EQ(row.currency, "GBP");
    EXPECT_FALSE(row.isMapped());
    EXPECT_TRUE(row.importedAt.isValid());
}

// A row ends in one of three ways. With a name and a readable price it becomes a product, with a
// name but no readable price it counts as failed, and without a name it is in neither count.
TEST(PriceSheetCsv, RowsReadFailOrArePassedOver)
{
    SupplierParsingTemplate bottleOnly = everyColumn();
    bottleOnly.priceColumn.reset();
    const struct {
        const char* name;
        const char* csv;
        SupplierParsingTemplate t;
        qsizetype read;
        qint64 failed;
    } cases[] = {
        {"a bottle price alone makes a row", "h\nGin,,,21.00\n", bottleOnly, 1, 0},
        {"a name without a price fails", "h\nGin,G1,,\n", everyColumn(), 0, 1},
        {"a price without a name is passed over", "h\n,G1,90.00\n", everyColumn(), 0, 0},
        {"12.50 GBP is no price", "h\nGin,G1,12.50 GBP\n", everyColumn(), 0, 1},
        {"header rows past the end", "a\nb\n", [] { auto t = everyColumn(); t.headerRows = 5; return t; }(), 0, 0},
        {"no header rows read the first", "Gin,G1,90\n", [] { auto t = everyColumn(); t.headerRows = 0; return t; }(), 1, 0},
        {"a short row reads what it has", "h\nGin,G1,90\n", everyColumn(), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PriceSheetParseResult result = csv(c.csv, c.t);
        EXPECT_EQ(result.products.size(), c.read);
        EXPECT_EQ(result.successCount, c.read);
        EXPECT_EQ(result.failCount, c.failed);
        EXPECT_EQ(result.error, std::nullopt);
    }
    // The case price stays 0 when the row has just a bottle price; the bottle price is not copied
    // into it, so code using the case price has to expect 0.
    const PriceSheetParseResult bottle = csv("h\nGin,,,21.00\n", bottleOnly);
    ASSERT_EQ(bottle.products.size(), 1);
    EXPECT_EQ(bottle.products[0].price, 0);
    EXPECT_EQ(bottle.products[0].bottlePrice, 21.0);
}

TEST(PriceSheetCsv, EuropeanPricesPacksAndStrengths)
{
    // An unreadable pack size does not cost the row: 6.0 is read as 6, while 6.5 and x leave the
    // pack empty and the product is still made.
    const PriceSheetParseResult read = csv("h\n"
                                           "A,,\"2,50\",,,,6.0,,40 %\n"
                                           "B,,\"1.234,50\",,,,6.5,,\n"
                                           "C,,\"1,250\",,,,x,,\n");
    ASSERT_EQ(read.products.size(), 3);
    EXPECT_DOUBLE_EQ(read.products[0].price, 2.5);
    EXPECT_EQ(read.products[0].packSize, 6);
    EXPECT_EQ(read.products[0].abv, 40.0);
    EXPECT_DOUBLE_EQ(read.products[1].price, 1234.5);
    EXPECT_EQ(read.products[1].packSize, std::nullopt);
    EXPECT_DOUBLE_EQ(read.products[2].price, 1250);
    EXPECT_EQ(read.products[2].packSize, std::nullopt);
}

TEST(PriceSheetCsv, DecodesLatin1AndBadQuotingLosesNoRow)
{
    // The bytes e8 and a3 are è and £ in Latin-1 and do not form valid UTF-8 here. The literal is
    // split after \xa3 because the 9 that follows is a hex digit and would be taken into the
    // escape.
    const PriceSheetParseResult latin = csv("h\nCr\xe8me de cassis,,\xa3""9.50\n");
    ASSERT_EQ(latin.products.size(), 1);
    EXPECT_EQ(latin.products[0].supplierName, QStringLiteral("Crème de cassis"));
    EXPECT_EQ(latin.products[0].price, 9.5);

    // The three kinds of line ending are mixed on purpose. In the first row the quotes close after
    // 12 and the rest of the cell is appended; in the second the quote has no partner, so it stays
    // as a plain character and the row still ends at the lone carriage return.
    const PriceSheetParseResult quoting = csv("h\r\n\"Gin 12\" Bottle,,30\r\n\"Rum,,20\rVodka,,18\n");
    ASSERT_EQ(quoting.products.size(), 3) << "a quote never closed swallows no row";
    EXPECT_EQ(quoting.products[0].supplierName, "Gin 12 Bottle");
    EXPECT_EQ(quoting.products[1].supplierName, "\"Rum");
    EXPECT_EQ(quoting.products[1].price, 20);
    EXPECT_EQ(quoting.products[2].supplierName, "Vodka");
}

TEST(PriceSheetCsv, WhatCannotRunGivesAMessage)
{
    SupplierParsingTemplate noPrice = everyColumn();
    noPrice.priceColumn.reset();
    noPrice.bottlePriceColumn.reset();
    SupplierParsingTemplate noName = everyColumn();
    noName.nameColumn.reset();
    const QString message = QStringLiteral("Name and at least one Price column must be configured.");
    // Comparing the whole result, not just its message, also shows that no product or count was
    // left in it.
    EXPECT_EQ(csv("h\nGin,,9\n", noPrice), PriceSheetParseResult::failed(message));
    EXPECT_EQ(csv("h\nGin,,9\n", noName), PriceSheetParseResult::failed(message));
    // One byte over the limit is the smallest size that has to be refused.
    EXPECT_EQ(csv(QByteArray(kMaxReadFileBytes + 1, 'a')), PriceSheetParseResult::failed(kFileTooLargeMessage));
}

TEST(PriceSheetExcel, ReadsTheNamedOrFirstSheet)
{
    // The two sheets differ in how a price is stored, as a number in one and as text with a pound
    // sign in the other, and both must be read. The empty cell in the second keeps the price in
    // column 2 and leaves the code unset.
    const QByteArray workbook = xlsxBytes({
        {"Spirits",
            {{XlsxCell::text("Name"), XlsxCell::text("Code"), XlsxCell::text("Case")},
                {XlsxCell::text("Gin"), XlsxCell::text("G1"), XlsxCell::number(90.5)}}},
        {"Wine", {{XlsxCell::text("Name")}, {XlsxCell::text("Claret"), XlsxCell{}, XlsxCell::text("£60.00")}}},
    });
    EXPECT_EQ(excelSheetNames(workbook), (QStringList{"Spirits", "Wine"}));
    const PriceSheetParseResult first = parseExcelBytes(workbook, kList, std::nullopt, kSheetSupplier, everyColumn());
    ASSERT_EQ(first.products.size(), 1);
    EXPECT_EQ(first.products[0].supplierName, "Gin");
    EXPECT_EQ(first.products[0].price, 90.5);
    const PriceSheetParseResult wine = parseExcelBytes(workbook, kList, QStringLiteral("Wine"), kSheetSupplier, everyColumn());
    ASSERT_EQ(wine.products.size(), 1);
    EXPECT_EQ(wine.products[0].supplierCode, std::nullopt);
    EXPECT_EQ(wine.products[0].price, 60);
    // A sheet name that is not in the workbook gives a message, unlike unreadable bytes, which
    // throw; a caller has to handle both.
    EXPECT_EQ(parseExcelBytes(workbook, kList, QStringLiteral("Beer"), kSheetSupplier, everyColumn()),
        PriceSheetParseResult::failed(QStringLiteral("Sheet \"Beer\" not found.")));
    EXPECT_THROW(parseExcelBytes("not a workbook", kList, std::nullopt, kSheetSupplier, everyColumn()), Error);
}

} // namespace
