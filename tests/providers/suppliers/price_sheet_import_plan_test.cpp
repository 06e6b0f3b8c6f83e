/*
 * Makes two import plans from one ask, first for a new price list and then for a re-import that
 * changes a price, and checks that each equals itself after a trip through its own JSON. The ask
 * is shared and edited between the two plans, so its price list id may be set only after the first
 * plan is made.
 */
#include "providers/suppliers/price_sheet_import.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

SupplierProduct row(const QString& list, const QString& code, double price, std::optional<QString> variant = std::nullopt)
{
    SupplierProduct made = SupplierProduct::create({.supplierId = QStringLiteral("s1"), .priceListId = list,
        .supplierName = QStringLiteral("Glen ") + code, .supplierCode = code, .price = price});
    made.shopifyVariantId = std::move(variant);
    if (made.shopifyVariantId)
        made.shopifyProductId = QStringLiteral("gid://shopify/Product/1");
    return made;
}

// The first run of an import works from the plan it was asked with, a run after a
// restart from the plan its journal entry froze: the two must be the same plan.
TEST(PriceSheetImportPlan, ItsFrozenInputsReadBackAsThePlan)
{
    // The milliseconds are not zero, so a time cut to whole seconds would not compare equal.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-14T09:26:53.589Z"), Qt::ISODateWithMs);
    PriceSheetImportAsk ask;
    ask.supplier.id = QStringLiteral("s1");
    ask.supplier.name = QStringLiteral("Speyside Traders");
    ask.fileName = QStringLiteral("spring list.csv");
    ask.parsingTemplate.supplierId = QStringLiteral("s1");
    ask.parsingTemplate.nameColumn = 1;
    ask.parsingTemplate.priceColumn = 2;
    SupplierProduct full = row(QStringLiteral("preview"), QStringLiteral("GO12"), 180.5);
    full.bottlePrice = 31.25;
    full.packSize = 6;
    full.unitSize = QStringLiteral("70cl");
    full.abv = 43.0;
    full.comments = QStringLiteral("Limited \"cask\" run");
    // In doubles 0.1 + 0.2 is 0.30000000000000004, which comes back as 0.3 if it is written with
    // too few digits.
    ask.result.products = {full, row(QStringLiteral("preview"), QStringLiteral("OB14"), 0.1 + 0.2)};
    ask.result.successCount = 2;
    ask.result.failCount = 1;

    const PriceSheetImportPlan newList = planPriceSheetImport(ask, {}, now, QStringLiteral("ann@example.com"));
    ASSERT_TRUE(newList.newEntry);

    ask.priceListId = QStringLiteral("pl1");
    // GO12 costs 170 here and 180.5 in the ask, which makes the one price change; OB14 has no row
    // here.
    const QList<SupplierProduct> catalogue = {row(QStringLiteral("pl1"), QStringLiteral("GO12"), 170, QStringLiteral("v1"))};
    const PriceSheetImportPlan reImport = planPriceSheetImport(ask, catalogue, now, std::nullopt);
    ASSERT_EQ(reImport.priceChanges.size(), 1);

    for (const PriceSheetImportPlan& plan : {newList, reImport})
        EXPECT_EQ(PriceSheetImportPlan::fromJson(plan.toJson()), plan) << plan.priceListId.toStdString();
}

} // namespace
