/*
 * Builds changed copies of the report filter and counts its active parts. In a change, an absent
 * field keeps the current value, while a present but empty list clears that filter.
 */
#include "models/sales/sales_report_filter.h"

namespace ravelin {

namespace {

// Keeps the first of each value in the given order: A, B, A becomes A, B.
template <typename T>
QList<T> asSet(const QList<T>& values)
{
    QList<T> kept;
    for (const T& value : values) {
        if (!kept.contains(value))
            kept.append(value);
    }
    return kept;
}

} // namespace

SalesReportFilter SalesReportFilter::copyWith(const SalesReportFilterChange& change) const
{
    SalesReportFilter next = *this;
    if (change.streams)
        next.streams = asSet(*change.streams);
    if (change.salespeople)
        next.salespeople = asSet(*change.salespeople);
    if (change.productTypes)
        next.productTypes = asSet(*change.productTypes);
    if (change.vendors)
        next.vendors = asSet(*change.vendors);
    if (change.search)
        next.search = *change.search;
    if (change.fulfilledOnly)
        next.fulfilledOnly = *change.fulfilledOnly;
    if (change.excludeRefunded)
        next.excludeRefunded = *change.excludeRefunded;
    if (change.grouping)
        next.grouping = *change.grouping;
    return next;
}

int SalesReportFilter::activeCount() const
{
    // A list counts once however many values it holds, so two vendors and a search text give 2.
    // fulfilledOnly counts when set to either true or false; grouping is not counted.
    return int(!streams.isEmpty()) + int(!salespeople.isEmpty()) + int(!productTypes.isEmpty()) + int(!vendors.isEmpty())
        + int(!trimmedSearch().isEmpty()) + int(fulfilledOnly.has_value()) + int(excludeRefunded);
}

} // namespace ravelin
