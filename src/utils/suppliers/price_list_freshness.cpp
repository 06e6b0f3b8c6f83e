/*
 * Works out how old suppliers' price lists are and words it for display. Rows are folded one by
 * one into a SupplierRowsTally, whose standing method turns the newest import and the given time
 * into a due date and a freshness. The calls for one supplier and for many both go through that
 * tally, so they follow the same rules. The current time is passed in, not read here.
 */
#include "utils/suppliers/price_list_freshness.h"

#include "models/stored_fields.h"
#include "utils/calendar_days.h"
#include "utils/prefetch.h"

#include <cmath>

namespace ravelin {

QString textForm(PriceListFreshness freshness)
{
    return QStringLiteral("PriceListFreshness.") + stored::enumName(freshness, kPriceListFreshnessNames);
}

std::optional<int> PriceListStanding::ageInDays(const QDateTime& now) const
{
    if (!lastImportedAt)
        return std::nullopt;
    return CalendarDays::daysBetween(*lastImportedAt, now);
}

QString PriceListStanding::message(const QDateTime& now) const
{
    switch (freshness) {
    case PriceListFreshness::current:
        return QStringLiteral("Price list is up to date");
    case PriceListFreshness::ageing:
        return QStringLiteral("Price list due for a refresh — ask for the current one");
    case PriceListFreshness::stale: {
        const int days = ageInDays(now).value_or(0);
        // From 60 days on the age is given in months of 30 days, rounded to the nearest: 59 days
        // stays "59 days", while 135 days is 4.5 and reads "5 months".
        const QString age = days > 59 ? QString::number(std::lround(double(days) / 30)) + QStringLiteral(" months")
                                      : QString::number(days) + QStringLiteral(" days");
        return QStringLiteral("Price list ") + age + QStringLiteral(" old — import a new one");
    }
    case PriceListFreshness::missing:
        break;
    }
    return onlyInvoiceImports ? QStringLiteral("Only invoice imports — no price list has been imported")
                              : QStringLiteral("No price list imported");
}

void SupplierRowsTally::add(const SupplierProduct& row)
{
    // Archived rows count here but take no part in the standing.
    ++rows;
    if (row.archived)
        return;
    anyActive = true;
    if (row.priceListId != SupplierProduct::kInvoiceImport && (!newestImport || row.importedAt > *newestImport))
        newestImport = row.importedAt;
}

PriceListStanding SupplierRowsTally::standing(const QDateTime& now) const
{
    PriceListStanding standing;
    // With no import to date it from, the standing keeps its default of missing, and the flag
    // tells a supplier with active invoice rows from one with none.
    if (!newestImport) {
        standing.onlyInvoiceImports = anyActive;
        return standing;
    }
    standing.lastImportedAt = newestImport;
    standing.dueAt = CalendarDays::addDays(*newestImport, PriceListStanding::kDueAfterDays);
    // Stale is decided by the exact moment, the rest by calendar days. For a list due on 30 June,
    // 30 May is 31 days ahead and still current, 31 May is 30 days ahead and ageing.
    if (now > *standing.dueAt)
        standing.freshness = PriceListFreshness::stale;
    else if (CalendarDays::daysBetween(now, *standing.dueAt) > PriceListStanding::kAgeingDays)
        standing.freshness = PriceListFreshness::current;
    else
        standing.freshness = PriceListFreshness::ageing;
    return standing;
}

QHash<QString, SupplierRowsTally> supplierRowsTallies(const QList<SupplierProduct>& rows)
{
    QHash<QString, SupplierRowsTally> tallies;
    const qsizetype count = rows.size();
    for (qsizetype i = 0; i < count; ++i) {
        // The fields read here lie on several cache lines of a row: those of the row a few
        // ahead are loaded while this one is tallied.
        if (i + kPrefetchFar < count) {
            prefetch(&rows[i + kPrefetchFar].archived);
            prefetch(&rows[i + kPrefetchFar].importedAt);
        }
        // The first row of a supplier creates its empty tally.
        tallies[rows[i].supplierId].add(rows[i]);
    }
    return tallies;
}

PriceListStanding priceListStanding(const QList<SupplierProduct>& rows, const QDateTime& now)
{
    SupplierRowsTally tally;
    for (const SupplierProduct& row : rows)
        tally.add(row);
    return tally.standing(now);
}

QHash<QString, PriceListStanding> priceListStandings(
    const QList<SupplierProduct>& rows, const QDateTime& now, const QList<Supplier>& suppliers)
{
    return priceListStandings(supplierRowsTallies(rows), now, suppliers);
}

QHash<QString, PriceListStanding> priceListStandings(
    const QHash<QString, SupplierRowsTally>& tallies, const QDateTime& now, const QList<Supplier>& suppliers)
{
    QHash<QString, PriceListStanding> standings;
    standings.reserve(suppliers.size());
    for (const Supplier& supplier : suppliers) {
        // A supplier without rows gets an empty tally from value() and so a missing standing. Rows
        // whose supplier is not in the list have no entry in the result.
        if (!supplier.isService)
            standings.insert(supplier.id, tallies.value(supplier.id).standing(now));
    }
    return standings;
}

} // namespace ravelin
