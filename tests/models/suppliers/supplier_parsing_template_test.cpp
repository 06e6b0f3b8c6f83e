/*
 * Takes a supplier's parsing template to its stored map and back, and merges a newly saved
 * template with the one held before. The stored form leaves out unset fields, and reading fills
 * the gaps with defaults but throws on a missing supplier or a wrong kind of number. Price sheets
 * and invoices share one template, so keepingOtherLayoutOf carries over the fields that belong to
 * the layout not being saved. The fully filled template from everyField serves both the round trip
 * and the merge.
 */
#include "models/suppliers/supplier_parsing_template.h"

#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The column numbers differ from one another, so a swapped pair would show after a round trip.
// nameColumn 0 and headerRows 0 make sure that zero is kept as a value and not taken for unset.
SupplierParsingTemplate everyField()
{
    return {
        .supplierId = "s1",
        .priceListId = "pl1",
        .mode = TemplateMode::pdfSample,
        .nameColumn = 0,
        .codeColumn = 1,
        .priceColumn = 2,
        .bottlePriceColumn = 3,
        .rrpColumn = 4,
        .commentsColumn = 5,
        .packSizeColumn = 6,
        .unitSizeColumn = 7,
        .headerRows = 0,
        .columnBoundaries = QList<qint64>{0, 30, 42},
        .columnFields = QStringList{"name", "skip", "price"},
        .generatedRowPattern = R"((?<name>\S+))",
        .generatedFieldPatterns = QMap<QString, QString>{{"name", "Glen A"}, {"price", R"(£1\.50)"}},
        .llmHint = "Prices exclude duty",
        .quantityColumn = 8,
        .singlesSuffix = "s",
        .totalValueColumn = 9,
        .abvColumn = 10,
        .extractPackFromName = true,
        .templateType = SupplierParsingTemplate::kInvoice,
        .successCount = 120,
        .failCount = 3,
        .lastUsedAt = QDateTime(QDate(2026, 2, 3), QTime(9, 15, 2, 250)),
    };
}

TEST(SupplierParsingTemplate, StoredFormKeepsEveryFieldUnderItsName)
{
    const SupplierParsingTemplate t = everyField();
    const QVariantMap map = t.toMap();
    // Equal sizes together with the loop below mean that toMap writes the keys of storedKeys and
    // no others. A new stored field therefore has to go into toMap, storedKeys and everyField
    // alike.
    EXPECT_EQ(QStringList(map.keyBegin(), map.keyEnd()).size(), SupplierParsingTemplate::storedKeys().size());
    for (const QString& key : SupplierParsingTemplate::storedKeys())
        EXPECT_TRUE(map.contains(key)) << key.toStdString();
    EXPECT_EQ(map["mode"], "pdfSample");
    EXPECT_EQ(map["lastUsedAt"], "2026-02-03T09:15:02.250");
    EXPECT_EQ(SupplierParsingTemplate::fromMap(map), t);

    // The mode, the header row count and the two counters are written even at their defaults.
    const QVariantMap plain = SupplierParsingTemplate{.supplierId = "s1"}.toMap();
    EXPECT_EQ(plain, (QVariantMap{{"supplierId", "s1"}, {"mode", "csv"}, {"headerRows", 1}, {"successCount", 0},
                         {"failCount", 0}}))
        << "no default type, no name packs, no empty optional field";
}

TEST(SupplierParsingTemplate, ReadingTakesDefaultsAndRefusesWrongKinds)
{
    const SupplierParsingTemplate bare = SupplierParsingTemplate::fromMap({{"supplierId", "s1"}});
    EXPECT_EQ(bare.mode, TemplateMode::csv);
    EXPECT_EQ(bare.headerRows, 1);
    EXPECT_EQ(bare.templateType, "priceSheet");
    EXPECT_EQ(SupplierParsingTemplate::fromMap({{"supplierId", "s1"}, {"headerRows", 0}}).headerRows, 0);

    // One number among columnFields discards the whole list, whereas the number 12 as a field
    // pattern becomes the text "12". The unknown mode falls back to csv.
    const SupplierParsingTemplate lenient = SupplierParsingTemplate::fromMap({{"supplierId", "s1"}, {"mode", "word"},
        {"columnBoundaries", "0,30"}, {"columnFields", QVariantList{"name", 3}},
        {"generatedFieldPatterns", QVariantMap{{"price", 12}}}, {"lastUsedAt", "yesterday"}});
    EXPECT_EQ(lenient.mode, TemplateMode::csv);
    EXPECT_EQ(lenient.columnBoundaries, std::nullopt);
    EXPECT_EQ(lenient.columnFields, std::nullopt);
    EXPECT_EQ(lenient.generatedFieldPatterns, (QMap<QString, QString>{{"price", "12"}}));
    EXPECT_EQ(lenient.lastUsedAt, std::nullopt);

    // Column, header and counter values must be whole numbers: text, a fraction or true is
    // refused, not converted. The supplier must be present and be text.
    const QVariantMap unreadable[] = {
        {},
        {{"supplierId", 7}},
        {{"supplierId", "s1"}, {"nameColumn", "2"}},
        {{"supplierId", "s1"}, {"priceColumn", 2.5}},
        {{"supplierId", "s1"}, {"headerRows", "1"}},
        {{"supplierId", "s1"}, {"successCount", true}},
    };
    for (const QVariantMap& map : unreadable)
        EXPECT_THROW(SupplierParsingTemplate::fromMap(map), Error) << QVariant(map).toString().toStdString();
}

TEST(SupplierParsingTemplate, EachLayoutKeepsTheOthersOwnFields)
{
    const SupplierParsingTemplate held = everyField();
    // The held template is an invoice that also carries the price sheet's own fields. The sheet
    // takes the invoice's fields from it, but its own unset ones stay unset even where the held
    // template has a value.
    SupplierParsingTemplate sheet{.supplierId = "s1", .nameColumn = 4, .priceColumn = 5};
    const SupplierParsingTemplate savedSheet = sheet.keepingOtherLayoutOf(held);
    EXPECT_EQ(savedSheet.nameColumn, 4);
    EXPECT_EQ(savedSheet.templateType, "priceSheet");
    EXPECT_EQ(savedSheet.columnBoundaries, std::nullopt) << "the sheet's own fields are the ones saved";
    EXPECT_EQ(savedSheet.quantityColumn, 8);
    EXPECT_EQ(savedSheet.singlesSuffix, "s");
    EXPECT_EQ(savedSheet.totalValueColumn, 9);
    EXPECT_TRUE(savedSheet.extractPackFromName);
    EXPECT_EQ(sheet.otherLayoutKeys(), (QStringList{"quantityColumn", "singlesSuffix", "totalValueColumn", "extractPackFromName"}));

    const SupplierParsingTemplate invoice{.supplierId = "s1", .quantityColumn = 1, .templateType = "invoice"};
    const SupplierParsingTemplate savedInvoice = invoice.keepingOtherLayoutOf(held);
    EXPECT_EQ(savedInvoice.quantityColumn, 1);
    // The suffix is the invoice's own field, so leaving it unset wins over the held "s".
    EXPECT_EQ(savedInvoice.singlesSuffix, std::nullopt);
    EXPECT_EQ(savedInvoice.bottlePriceColumn, 3);
    EXPECT_EQ(savedInvoice.commentsColumn, 5);
    EXPECT_EQ(savedInvoice.columnBoundaries, held.columnBoundaries);
    EXPECT_EQ(savedInvoice.columnFields, held.columnFields);
    EXPECT_EQ(savedInvoice.generatedRowPattern, held.generatedRowPattern);
    EXPECT_EQ(savedInvoice.generatedFieldPatterns, held.generatedFieldPatterns);
    EXPECT_EQ(savedInvoice.llmHint, held.llmHint);
    EXPECT_EQ(savedInvoice.nameColumn, std::nullopt) << "shared columns are the saved layout's";

    // This type is neither price sheet nor invoice and has no other layout to keep, so nothing is
    // copied although the held template is full.
    const SupplierParsingTemplate hint{.supplierId = "s1", .templateType = "financialInvoice"};
    EXPECT_EQ(hint.keepingOtherLayoutOf(held), hint);
    EXPECT_TRUE(hint.otherLayoutKeys().isEmpty());
}

} // namespace
