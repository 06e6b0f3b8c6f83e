#include "utils/suppliers/price_list_freshness.h"

#include "utils/calendar_days.h"

#include <cmath>

namespace ravelin {

namespace {

// What the rows of one supplier come to, gathered in one pass.
struct Imports {
    bool anyActive = false;
    std::optional<QDateTime> newest;

    void add(const SupplierProduct& row)
    {
        if (row.archived)
            return;
        anyActive = true;
        if (row.priceListId != SupplierProduct::kInvoiceImport && (!newest || row.importedAt > *newest))
            newest = row.importedAt;
    }

    PriceListStanding standing(const QDateTime& now) const
    {
        PriceListStanding standing;
        if (!newest) {
            standing.onlyInvoiceImports = anyActive;
            return standing;
        }
        standing.lastImportedAt = newest;
        standing.dueAt = CalendarDays::addDays(*newest, PriceListStanding::kDueAfterDays);
        if (now > *standing.dueAt)
            standing.freshness = PriceListFreshness::stale;
        else if (CalendarDays::daysBetween(now, *standing.dueAt) > PriceListStanding::kAgeingDays)
            standing.freshness = PriceListFreshness::current;
        else
            standing.freshness = PriceListFreshness::ageing;
        return standing;
    }
};

} // namespace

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

PriceListStanding priceListStanding(const QList<SupplierProduct>& rows, const QDateTime& now)
{
    Imports imports;
    for (const SupplierProduct& row : rows)
        imports.add(row);
    return imports.standing(now);
}

QHash<QString, PriceListStanding> priceListStandings(
    const QList<SupplierProduct>& rows, const QDateTime& now, const QList<Supplier>& suppliers)
{
    QHash<QString, Imports> bySupplier;
    for (const Supplier& supplier : suppliers) {
        if (!supplier.isService)
            bySupplier.insert(supplier.id, Imports());
    }
    for (const SupplierProduct& row : rows) {
        const auto found = bySupplier.find(row.supplierId);
        if (found != bySupplier.end())
            found->add(row);
    }
    QHash<QString, PriceListStanding> standings;
    standings.reserve(bySupplier.size());
    for (auto it = bySupplier.cbegin(); it != bySupplier.cend(); ++it)
        standings.insert(it.key(), it->standing(now));
    return standings;
}

} // namespace ravelin
