#pragma once

#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace ravelin {

enum class PriceListFreshness { current, ageing, stale, missing };
inline constexpr std::array<const char*, 4> kPriceListFreshnessNames = {"current", "ageing", "stale", "missing"};
// For diagnostics: "PriceListFreshness.stale".
QString textForm(PriceListFreshness freshness);

// How up to date a supplier's price list is: due 120 days after its newest import,
// ageing in the last 30 days before that, stale after it. Rows of invoice imports do
// not count as a price list.
struct PriceListStanding {
    static constexpr int kDueAfterDays = 120;
    static constexpr int kAgeingDays = 30;

    PriceListFreshness freshness = PriceListFreshness::missing;
    std::optional<QDateTime> lastImportedAt;
    std::optional<QDateTime> dueAt;
    bool onlyInvoiceImports = false; // active rows exist, all from invoice imports

    bool operator==(const PriceListStanding&) const = default;

    // Calendar days from the newest import to now; none without one.
    std::optional<int> ageInDays(const QDateTime& now) const;
    // The one-line message the supplier screens show.
    QString message(const QDateTime& now) const;
};

// What one supplier's catalogue rows come to, gathered a row at a time: how many were
// given, and what its price-list standing is worked out from.
struct SupplierRowsTally {
    int rows = 0;
    bool anyActive = false;
    std::optional<QDateTime> newestImport; // of the active rows not from invoice imports

    bool operator==(const SupplierRowsTally&) const = default;

    void add(const SupplierProduct& row);
    PriceListStanding standing(const QDateTime& now) const;
};

// Supplier id → the tally of its rows, in one pass over them.
QHash<QString, SupplierRowsTally> supplierRowsTallies(const QList<SupplierProduct>& rows);

// The standing of one supplier from its catalogue rows.
PriceListStanding priceListStanding(const QList<SupplierProduct>& rows, const QDateTime& now);
// The standing of every supplier that is not a service supplier, rows or none, by id.
QHash<QString, PriceListStanding> priceListStandings(
    const QList<SupplierProduct>& rows, const QDateTime& now, const QList<Supplier>& suppliers);
// The same from the rows' tallies, without going over the rows again.
QHash<QString, PriceListStanding> priceListStandings(
    const QHash<QString, SupplierRowsTally>& tallies, const QDateTime& now, const QList<Supplier>& suppliers);

} // namespace ravelin
