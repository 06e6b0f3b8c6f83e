#pragma once

#include "state/notifier.h"
#include "state/provider.h"
#include "utils/stock/sold_units.h"

#include <QDateTime>
#include <QPointer>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class OrderedBoxWriter;

// The units each variant sold over the last `windowDays` days, read from the online
// store's orders (cancelled ones left out) and kept in the box "overstock_sales" per
// window for 12 hours, or until refresh() asks again. Without an online store the last
// counts kept stand (none: every variant unsold).
class OverstockSalesNotifier : public state::AsyncNotifier<SoldUnits> {
    Q_OBJECT
public:
    static inline const QString kBox = QStringLiteral("overstock_sales");
    static inline const QString kDataPrefix = QStringLiteral("data_");
    static inline const QString kCachedAtPrefix = QStringLiteral("cached_at_");
    static inline const QString kStoreUrl = QStringLiteral("store_url");
    static constexpr qint64 kFreshHours = 12;

    explicit OverstockSalesNotifier(int windowDays) : windowDays_(windowDays) {}

    // Reads the window's sales again whatever the age of the cache; the counts shown
    // stay while it reads, and a failure shows its error over them.
    QCoro::Task<> refresh();

protected:
    QCoro::Task<SoldUnits> load(state::Ref& ref) override;

private:
    struct CachedSales {
        SoldUnits units;
        qint64 ageHours = 0;
    };
    std::optional<CachedSales> readCache() const;
    QCoro::Task<SoldUnits> fetch(SoldUnits fallback) const;

    int windowDays_;
    state::ProviderContainer* container_ = nullptr;
};

// The family of the windows in use: 90, 180 and 365 days.
extern const state::Family<state::NotifierProvider<OverstockSalesNotifier>, int> overstockSalesProvider;
// Writes the box in order, off the UI thread.
extern const state::Provider<std::shared_ptr<OrderedBoxWriter>> overstockSalesBoxWriterProvider;

} // namespace ravelin
