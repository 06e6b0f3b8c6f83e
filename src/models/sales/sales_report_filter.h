#pragma once

#include "models/revenue_stream.h"
#include "models/sales/sales_group.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

// A change of the sales report's filter: a field left empty keeps its value. The search
// and the fulfilment choice can be given as absent, which clears them:
// `.search = std::optional<QString>()`.
struct SalesReportFilterChange {
    std::optional<QList<RevenueStream>> streams;
    std::optional<QStringList> salespeople;
    std::optional<QStringList> productTypes;
    std::optional<QStringList> vendors;
    std::optional<std::optional<QString>> search;
    std::optional<std::optional<bool>> fulfilledOnly;
    std::optional<bool> excludeRefunded;
    std::optional<SalesGrouping> grouping;
};

// The user's filter of the sales report, replaced whole on every change. Each list is a
// set kept in the order its values were added; an empty one keeps everything.
struct SalesReportFilter {
    QList<RevenueStream> streams;
    QStringList salespeople; // "Unattributed" is one value
    QStringList productTypes;
    QStringList vendors;
    std::optional<QString> search; // product or SKU; absent or blank = none
    std::optional<bool> fulfilledOnly; // absent = any; true = fulfilled; false = the others
    bool excludeRefunded = false;
    SalesGrouping grouping = SalesGrouping::day;

    bool operator==(const SalesReportFilter&) const = default;

    // Each list given is kept as a set: a repeated value counts once.
    SalesReportFilter copyWith(const SalesReportFilterChange& change) const;
    bool isActive() const { return activeCount() > 0; }
    // How many of the seven kinds of filter are set (0 to 7).
    int activeCount() const;
    // The search trimmed, empty when there is none.
    QString trimmedSearch() const { return search.value_or(QString()).trimmed(); }
};

} // namespace ravelin
