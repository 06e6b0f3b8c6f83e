#pragma once

#include <QDateTime>
#include <QMap>

#include <optional>

namespace ravelin::state {
class Ref;
}

namespace ravelin {

// What the cash flow reads of the shop's daily sales history, which the sales area
// keeps: each local day's sales in pounds, and the sales to expect on a date. Given by
// the sales area through the registry's services.
class DailySalesSource {
public:
    virtual ~DailySalesSource() = default;

    // The history, keyed by local midnight, watched through the reference so that what
    // is built from it is built again when it changes; none while it has no value.
    virtual std::optional<QMap<QDateTime, double>> watchDailySales(state::Ref& ref) const = 0;
    // The sales in pounds to expect on the date's calendar day, from the history given.
    virtual double forecastFor(const QDateTime& date, const QMap<QDateTime, double>& history) const = 0;
};

} // namespace ravelin
