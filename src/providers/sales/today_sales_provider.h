#pragma once

#include "state/notifier.h"
#include "state/provider.h"
#include "utils/sales/today_sales.h"

#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class ShopifyOrdersApi;

// Today's takings, read from every order the online store took since local midnight:
// read on first use (and for a new store connection), on refresh, and again whenever
// news of a sale arrives (saleNewsProvider), the figures shown staying until the new
// ones land; the figures do not roll over at midnight by themselves. Without a store,
// all zeros.
class TodaySalesNotifier : public state::AsyncNotifier<TodaySalesSummary> {
    Q_OBJECT
public:
    // Shows loading (the previous figures go), reads again and shows the figures or the
    // failure. Never fails.
    QCoro::Task<> refresh();
    // Reads again with the figures still shown; a failure leaves them (their age says
    // how old they are). Never fails.
    QCoro::Task<> follow();

protected:
    QCoro::Task<TodaySalesSummary> load(state::Ref& ref) override;

private:
    static QCoro::Task<TodaySalesSummary> fetch(std::shared_ptr<ShopifyOrdersApi> api, std::function<QDateTime()> clock);

    std::shared_ptr<ShopifyOrdersApi> api_;
    std::function<QDateTime()> clock_;
    QMetaObject::Connection news_;
};
extern const state::NotifierProvider<TodaySalesNotifier> todaySalesProvider;

} // namespace ravelin
