#include "utils/suppliers/price_list_freshness.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QDateTime kImported(QDate(2025, 3, 1), QTime(10, 15));

SupplierProduct rowOf(const QString& supplier, const QDateTime& importedAt, const QString& priceList = "pl1")
{
    SupplierProduct row;
    row.id = supplier + importedAt.toString(Qt::ISODate) + priceList;
    row.supplierId = supplier;
    row.priceListId = priceList;
    row.supplierName = QStringLiteral("Gin");
    row.importedAt = importedAt;
    return row;
}

Supplier supplierOf(const QString& id, bool service = false)
{
    Supplier supplier;
    supplier.id = id;
    supplier.name = id;
    supplier.isService = service;
    return supplier;
}

} // namespace

TEST(PriceListFreshnessTest, APriceListFallsDue120DaysAfterItsNewestImport)
{
    struct Case {
        QDateTime now;
        PriceListFreshness freshness;
    };
    const QList<SupplierProduct> rows{rowOf("s1", kImported.addDays(-20)), rowOf("s1", kImported),
        rowOf("s1", kImported.addDays(40), SupplierProduct::kInvoiceImport)};
    for (const Case& c : {Case{QDateTime(QDate(2025, 5, 29), QTime(12, 0)), PriceListFreshness::current},
             {QDateTime(QDate(2025, 5, 30), QTime(9, 0)), PriceListFreshness::ageing},
             {QDateTime(QDate(2025, 6, 29), QTime(10, 0)), PriceListFreshness::ageing},
             {QDateTime(QDate(2025, 6, 29), QTime(10, 30)), PriceListFreshness::stale}}) {
        const PriceListStanding standing = priceListStanding(rows, c.now);
        EXPECT_EQ(standing.freshness, c.freshness) << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(standing.lastImportedAt, kImported);
        EXPECT_EQ(standing.dueAt, QDateTime(QDate(2025, 6, 29), QTime(10, 15)));
    }
}

TEST(PriceListFreshnessTest, TheMessageSaysHowOldAStaleListIsInMonths)
{
    struct Case {
        int age;
        const char* message;
    };
    for (const Case c : {Case{135, "Price list 5 months old — import a new one"},
             {150, "Price list 5 months old — import a new one"}, {165, "Price list 6 months old — import a new one"}}) {
        const QDateTime now = kImported.addDays(c.age);
        const PriceListStanding standing = priceListStanding({rowOf("s1", kImported)}, now);
        EXPECT_EQ(standing.ageInDays(now), c.age);
        EXPECT_EQ(standing.message(now), c.message);
    }
    EXPECT_EQ(priceListStanding({rowOf("s1", kImported)}, kImported.addDays(3)).message(kImported),
        "Price list is up to date");
    EXPECT_EQ(priceListStanding({rowOf("s1", kImported)}, kImported.addDays(100)).message(kImported),
        "Price list due for a refresh — ask for the current one");
}

TEST(PriceListFreshnessTest, WithoutAnActivePriceListRowTheListIsMissing)
{
    SupplierProduct archived = rowOf("s1", kImported);
    archived.archived = true;
    struct Case {
        const char* name;
        QList<SupplierProduct> rows;
        const char* message;
    };
    for (const Case& c : {Case{"no rows", {}, "No price list imported"},
             {"archived only", {archived}, "No price list imported"},
             {"invoice imports only", {rowOf("s1", kImported, SupplierProduct::kInvoiceImport)},
                 "Only invoice imports — no price list has been imported"}}) {
        const PriceListStanding standing = priceListStanding(c.rows, kImported);
        EXPECT_EQ(standing.freshness, PriceListFreshness::missing) << c.name;
        EXPECT_FALSE(standing.lastImportedAt || standing.dueAt) << c.name;
        EXPECT_EQ(standing.message(kImported), c.message) << c.name;
    }
}

TEST(PriceListFreshnessTest, EveryStockSupplierOnTheListHasAStanding)
{
    const QHash<QString, PriceListStanding> standings = priceListStandings(
        {rowOf("s1", kImported), rowOf("service", kImported), rowOf("unknown", kImported)}, kImported.addDays(1),
        {supplierOf("s1"), supplierOf("s2"), supplierOf("service", true)});
    EXPECT_EQ(standings.size(), 2);
    EXPECT_EQ(standings.value("s1").freshness, PriceListFreshness::current);
    EXPECT_EQ(standings.value("s2").freshness, PriceListFreshness::missing);
    EXPECT_FALSE(standings.contains("service"));
    EXPECT_FALSE(standings.contains("unknown"));
}

TEST(PriceListFreshnessTest, OnePassTalliesEachSuppliersRowsAndWhatItsStandingNeeds)
{
    SupplierProduct archived = rowOf("s2", kImported.addDays(5));
    archived.archived = true;
    SupplierProduct archivedOnly = rowOf("s3", kImported);
    archivedOnly.archived = true;
    const QHash<QString, SupplierRowsTally> tallies = supplierRowsTallies({rowOf("s1", kImported.addDays(-20)),
        rowOf("s2", kImported, SupplierProduct::kInvoiceImport), rowOf("s1", kImported), archived,
        rowOf("s1", kImported.addDays(9), SupplierProduct::kInvoiceImport), archivedOnly});
    struct Case {
        const char* supplier;
        SupplierRowsTally tally;
    };
    for (const Case& c : {Case{"s1", {3, true, kImported}}, {"s2", {2, true, std::nullopt}}, {"s3", {1, false, std::nullopt}}})
        EXPECT_EQ(tallies.value(c.supplier), c.tally) << c.supplier;
    EXPECT_EQ(tallies.size(), 3);

    const QHash<QString, PriceListStanding> standings
        = priceListStandings(tallies, kImported.addDays(1), {supplierOf("s1"), supplierOf("s2"), supplierOf("s4")});
    EXPECT_EQ(standings.value("s1").freshness, PriceListFreshness::current);
    EXPECT_TRUE(standings.value("s2").onlyInvoiceImports);
    EXPECT_EQ(standings.value("s4"), PriceListStanding());
    EXPECT_FALSE(standings.contains("s3"));
}
