#pragma once

#include "models/online_store/shopify_order.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace ravelin {

// The orders screen's status filter, in the order its chips stand.
enum class OrderFilter { all, unfulfilled, scheduled, unpaid, fulfilled };
enum class DateSort { dateDesc, dateAsc };

// The orders screen's filter settings.
struct OrdersFilter {
    OrderFilter status = OrderFilter::unfulfilled;
    DateSort dateSort = DateSort::dateDesc;
    bool groupByLocation = false;
    bool hideSettled = false;  // "Active only"
    bool hideTastings = false; // "Hide tastings"
    std::optional<QString> locationFilter;

    bool operator==(const OrdersFilter&) const = default;
};

// A range of local days, both ends included.
struct OrderDateRange {
    QDate start;
    QDate end;

    bool operator==(const OrderDateRange&) const = default;
};

// The chip labels of the status filter: "All", "Unfulfilled", …
QString orderFilterLabel(OrderFilter filter);
// The store search a status chip reloads with; none for the chips that reload the
// newest orders with those on hold.
std::optional<QString> orderFilterQuery(OrderFilter filter);
// "Kestrel — Unfulfilled Orders" and the like, the title of the printed list.
QString ordersListTitle(OrderFilter filter);
// The chips of the active-filters bar in their order; none for the default filter
// without a range (the date sort and grouping are never shown).
QStringList activeFilterLabels(const OrdersFilter& filter, const std::optional<OrderDateRange>& range);

// One location's orders in the grouped list; an empty name is "No location assigned".
struct OrderGroup {
    QString name;
    QList<int> orders; // positions in the loaded list

    bool operator==(const OrderGroup&) const = default;
};

// What the screen shows of the loaded orders under a filter: the shown list (each
// order once, sorted; print and exports use it) and, when grouping, its groups.
struct OrdersView {
    QList<int> shown; // positions in the loaded list
    QList<OrderGroup> groups;

    bool operator==(const OrdersView&) const = default;
};

// The loaded orders with what every filter, sort and grouping reads worked out once
// per list: status kinds, times, locations and tastings; the four sorted orders are
// made here too, so a rebuild only walks one of them.
class OrdersIndex {
public:
    explicit OrdersIndex(std::shared_ptr<const QList<ShopifyOrder>> orders);

    const QList<ShopifyOrder>& orders() const { return *orders_; }
    // The distinct location names the loaded orders name, sorted by character code.
    const QStringList& locationNames() const { return locationNames_; }
    // Whether the location row and the grouping chip are offered (two names or more).
    bool offersLocations() const { return locationNames_.size() >= 2; }

    OrdersView view(const OrdersFilter& filter, const std::optional<OrderDateRange>& range) const;

private:
    struct Facts {
        qint64 createdMs = 0;
        quint8 statuses = 0; // a bit per OrderFilter the order passes
        bool settled = false;
        bool tasting = false;
        QList<int> groups; // positions in groupNames_
    };

    std::shared_ptr<const QList<ShopifyOrder>> orders_;
    std::vector<Facts> facts_;
    QStringList locationNames_;
    QStringList groupNames_; // by character code, the empty name last
    // [grouped][ascending]: positions sorted by date, or by primary location then date.
    std::vector<int> sorted_[2][2];
};

} // namespace ravelin
