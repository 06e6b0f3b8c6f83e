#include "utils/suppliers/mapping_file.h"

#include "platform/error.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/xlsx_workbook.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

using Lines = QList<QStringList>;

SupplierProduct mappingRow(const QString& id, const QString& code, const QString& name)
{
    SupplierProduct r;
    r.id = id;
    r.supplierId = QStringLiteral("s1");
    r.supplierName = name;
    if (!code.isEmpty())
        r.supplierCode = code;
    return r;
}

ProductRecord product(const QString& number, const QList<std::pair<QString, QString>>& variants)
{
    ShopifyProduct p;
    p.id = QStringLiteral("gid://shopify/Product/") + number;
    p.title = QStringLiteral("Product ") + number;
    for (const auto& [id, sku] : variants) {
        ProductVariant v;
        v.id = id;
        if (!sku.isEmpty())
            v.sku = sku;
        p.variants.append(v);
    }
    return makeProductRecord(p);
}

const QList<SupplierProduct> kRows = {
    mappingRow("r1", "GG12", "Glengassaugh 12 Year Old"),
    mappingRow("r2", "", QStringLiteral("Crème de Cassis")),
    mappingRow("r3", "", "Twin Gin"),
    mappingRow("r4", "", "Twin Gin"),
    mappingRow("r5", "AB1", "Another Bottle"),
    mappingRow("r6", "", QStringLiteral("Gift £25")),
    mappingRow("r7", "K7", QStringLiteral("Kelvin")),
};
const Catalogue kProducts = {
    product("1", {{"v1", "SKU-1"}, {"v1b", "SKU-1B"}}),
    product("2", {{"v2", "SKU-2"}}),
    product("3", {}),
};

// What a result comes to: each resolved line as "row→variant", then the review and
// unrecognised counts.
struct Outcome {
    QStringList resolved;
    int review = 0;
    int unrecognised = 0;

    bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(const MappingCsvImportResult& result)
{
    Outcome out{{}, int(result.needsReview.size()), result.unrecognised};
    for (const ResolvedMappingLine& line : result.resolved) {
        const bool productOfVariant = (line.variantId.startsWith("v1") && line.productId.endsWith("/1"))
            || (line.variantId == "v2" && line.productId.endsWith("/2"));
        EXPECT_TRUE(productOfVariant) << line.productId.toStdString();
        out.resolved.append(line.row.id + "→" + line.variantId);
    }
    return out;
}

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << o.resolved.join(", ").toStdString() << " / review " << o.review << " / unrecognised " << o.unrecognised;
}

QByteArray csvOf(const Lines& lines)
{
    QList<CsvRow> rows;
    for (const QStringList& line : lines) {
        CsvRow cells;
        for (const QString& cell : line)
            cells.append(CsvCell(cell));
        rows.append(cells);
    }
    return rowsToCsv(rows).toUtf8();
}

QByteArray xlsxOf(const Lines& lines)
{
    XlsxSheet sheet{QStringLiteral("Mapping"), {}};
    for (const QStringList& line : lines) {
        QList<XlsxCell> cells;
        for (const QString& cell : line)
            cells.append(XlsxCell::text(cell));
        sheet.rows.append(cells);
    }
    return xlsxBytes({sheet, {QStringLiteral("Other"), {{XlsxCell::text("Supplier Code"), XlsxCell::text("SKU")}}}});
}

TEST(MappingFiles, CsvAndWorkbookReadAlike)
{
    struct Case {
        const char* name;
        Lines lines;
        Outcome outcome;
    };
    const Case cases[] = {
        {"Supplier Code / Shopify SKU, SKU in any case", {{"Supplier Code", "Shopify SKU"}, {"gg12", "sku-1b"}}, {{"r1→v1b"}}},
        {"code / shopify_sku", {{"code", "shopify_sku"}, {"GG12", "SKU-2"}}, {{"r1→v2"}}},
        {"supplier_code / sku", {{"supplier_code", "sku"}, {"AB1", "SKU-1"}}, {{"r5→v1"}}},
        {"Supplier Name / Shopify ID: a product of one variant", {{"Supplier Name", "Shopify ID"},
            {"glengassaugh 12 year old", "gid://shopify/Product/2"}}, {{"r1→v2"}}},
        {"name / shopify_id", {{"name", "shopify_id"}, {"Another Bottle", "gid://shopify/Product/2"}}, {{"r5→v2"}}},
        {"product / product_id", {{"product", "product_id"}, {QStringLiteral("CRÈME DE CASSIS"), "gid://shopify/Product/2"}},
            {{"r2→v2"}}},
        {"a product id with blanks around it", {{"Code", "Shopify ID"}, {"GG12", "  gid://shopify/Product/2 "}}, {{"r1→v2"}}},
        {"the bare number of an id is no id: the SKU decides", {{"Code", "SKU", "Shopify ID"}, {"GG12", "SKU-1", "2"}},
            {{"r1→v1"}}},
        {"of a product of several variants the SKU chooses", {{"Code", "SKU", "Shopify ID"},
            {"GG12", "sku-1b", "gid://shopify/Product/1"}}, {{"r1→v1b"}}},
        {"several variants and no SKU of theirs need review", {{"Code", "SKU", "Shopify ID"},
            {"GG12", "", "gid://shopify/Product/1"}, {"AB1", "SKU-2", "gid://shopify/Product/1"}}, {{}, 2, 0}},
        {"a longer header is not taken", {{"Supplier Code 2", "Name", "SKU"}, {"GG12", "Another Bottle", "SKU-2"}},
            {{"r5→v2"}}},
        {"a code beyond ASCII meets the code it lower-cases to", {{"Code", "SKU"}, {QStringLiteral("\u212A7"), "SKU-2"}},
            {{"r7→v2"}}},
        {"two lines of one row are both resolved, in order", {{"Code", "SKU"}, {"GG12", "SKU-1"}, {"gg12", "SKU-2"}},
            {{"r1→v1", "r1→v2"}}},
        {"headers trimmed and in any case", {{"  SUPPLIER CODE ", " Sku"}, {" GG12 ", " SKU-2 "}}, {{"r1→v2"}}},
        {"the first cell naming a column wins", {{"Name", "Product", "SKU"}, {"Twin Gin", "Another Bottle", "SKU-2"}}, {{}, 1}},
        {"code before name", {{"Name", "Code", "SKU"}, {"Glengassaugh 12 Year Old", "AB1", "SKU-2"}}, {{"r5→v2"}}},
        {"a code no row has falls back to the name", {{"Name", "Code", "SKU"}, {"Another Bottle", "NOPE", "SKU-2"}}, {{"r5→v2"}}},
        {"shop id before SKU, with a row", {{"Code", "SKU", "Shopify ID"}, {"GG12", "SKU-1", "gid://shopify/Product/2"}},
            {{"r1→v2"}}},
        {"an unknown shop id falls back to the SKU", {{"Code", "SKU", "Shopify ID"}, {"GG12", "SKU-1", "99"}}, {{"r1→v1"}}},
        {"two rows matched need review", {{"Name", "SKU"}, {"twin gin", "SKU-1"}}, {{}, 1, 0}},
        {"no variant needs review", {{"Code", "SKU", "Shopify ID"}, {"GG12", "NONE", "3"}}, {{}, 1, 0}},
        {"a product without variants does not fall back to the SKU",
            {{"Code", "SKU", "Shopify ID"}, {"GG12", "SKU-2", "gid://shopify/Product/3"}}, {{}, 1, 0}},
        {"no row is unrecognised, and so is a line of neither",
            {{"Code", "Name", "SKU"}, {"ZZZ", "Nothing", "SKU-1"}, {"", "", "SKU-2"}, {"GG12", "", "SKU-2"}}, {{"r1→v2"}, 0, 2}},
        {"a short line reads its missing cells as empty", {{"Code", "Name", "SKU"}, {"GG12"}}, {{}, 1, 0}},
        {"one line only gives nothing", {{"Code", "SKU"}}, {}},
        {"without a variant column a named row needs review", {{"Code", "Name"}, {"GG12", "x"}}, {{}, 1, 0}},
        {"a code column alone gives nothing", {{"Code"}, {"GG12"}}, {}},
        {"without a row column every line is unrecognised", {{"SKU", "Shopify ID"}, {"SKU-1", "1"}}, {{}, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcomeOf(parseMappingCsv(csvOf(c.lines), kRows, kProducts)), c.outcome) << "CSV";
        EXPECT_EQ(outcomeOf(parseMappingExcel(xlsxOf(c.lines), kRows, kProducts)), c.outcome) << "XLSX";
    }
}

TEST(MappingFiles, ReviewLinesSayWhatTheyGave)
{
    const auto result = parseMappingCsv(csvOf({{"Name", "SKU"}, {"Nothing", "x"}, {"Twin Gin", "SKU-2"}}), kRows, kProducts);
    ASSERT_EQ(result.needsReview.size(), 1);
    EXPECT_EQ(result.needsReview.first(), (MappingReviewLine{3, "", "Twin Gin", "SKU-2", "", 2}));
}

TEST(MappingFiles, ALatin1CsvIsRead)
{
    EXPECT_EQ(outcomeOf(parseMappingCsv("Supplier Name,SKU\r\nCr\xe8me de Cassis,SKU-2\r\nGift \xa3" "25,SKU-1\r\n", kRows, kProducts)),
        (Outcome{{"r2→v2", "r6→v1"}}));
}

TEST(MappingFiles, AWorkbookThatCannotBeReadFailsWithItsMessage)
{
    QByteArray damaged = xlsxOf({{"Code", "SKU"}, {"GG12", "SKU-1"}});
    damaged.truncate(damaged.size() / 2);
    try {
        parseMappingExcel(damaged, kRows, kProducts);
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("The workbook cannot be read: ")) << e.message().toStdString();
    }
    try {
        parseMappingExcel(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, '\0'), kRows, kProducts);
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Excel format unsupported. Only .xlsx files are supported");
    }
}

} // namespace
