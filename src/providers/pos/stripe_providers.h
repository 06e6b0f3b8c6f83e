#pragma once

#include "models/pos/stripe_payout.h"
#include "providers/online_store/payouts_providers.h"
#include "services/pos/stripe_service.h"
#include "state/provider.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <memory>

namespace ravelin {

class OrderedBoxWriter;

// The payments backend's time limits; tests shorten them.
extern const state::Provider<StripeTimeLimits> stripeTimeLimitsProvider;
// The client of the payments backend, made anew whenever "Stripe test mode" changes.
extern const state::Provider<std::shared_ptr<const StripeService>> stripeServiceProvider;

// The card terminal's payouts in the backend's order, cancelled and failed ones left
// out; fetched again whenever the client changes and on refresh.
class StripePayoutsNotifier : public RefreshableStoreRead<QList<StripePayout>> {
    Q_OBJECT
protected:
    QCoro::Task<QList<StripePayout>> load(state::Ref& ref) override;
    QCoro::Task<QList<StripePayout>> fetch(state::ProviderContainer& container) override;

private:
    static QCoro::Task<QList<StripePayout>> read(std::shared_ptr<const StripeService> service);
};
extern const state::NotifierProvider<StripePayoutsNotifier> stripePayoutsProvider;

// The pending and in-transit payouts summed by the local day they should arrive, in
// pounds (summed as pence); empty while the list loads or has failed.
extern const state::Provider<QMap<QDate, double>> stripeForthcomingByArrivalProvider;

// The card takings of each day of the last year. A fetch of live takings is kept in the
// box "sales_history" for 24 hours and read from there at the first build; refresh
// always fetches. Takings fetched in test mode are never kept, so the cache holds live
// figures only. A failed fetch leaves the cache as it was.
class StripeTakingsNotifier : public RefreshableStoreRead<StripeDailyTakings> {
    Q_OBJECT
public:
    static inline const QString kBox = QStringLiteral("sales_history");
    static inline const QString kDataKey = QStringLiteral("stripe_takings_data");
    static inline const QString kCachedAtKey = QStringLiteral("stripe_takings_cached_at");
    static constexpr int kCacheHours = 24;

    ~StripeTakingsNotifier() override;

protected:
    QCoro::Task<StripeDailyTakings> load(state::Ref& ref) override;
    QCoro::Task<StripeDailyTakings> fetch(state::ProviderContainer& container) override;

private:
    QCoro::Task<StripeDailyTakings> loadOrFetch(state::ProviderContainer& container);
    // The kept takings while younger than a day; none when missing, old or unreadable.
    static QCoro::Task<std::optional<StripeDailyTakings>> cached(state::ProviderContainer& container);
    void save(state::ProviderContainer& container, const StripeDailyTakings& takings);

    std::unique_ptr<OrderedBoxWriter> writer_;
};
extern const state::NotifierProvider<StripeTakingsNotifier> stripeTakingsProvider;

// The takings summed by month ("yyyy-MM"), in pounds (summed as pence); empty while the
// takings load or have failed.
extern const state::Provider<QMap<QString, double>> stripeTakingsByMonthProvider;

} // namespace ravelin
