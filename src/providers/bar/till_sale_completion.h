#pragma once

#include "services/bar/sale_completion.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <variant>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class ShopifyDraftOrdersApi;

// Makes the till's sales paid, fulfilled online-store orders, under the staff user
// signed in and from the shop's location. The steps are SaleCompletion's, shared with
// the bar tabs' own completion: called again with a sale's key after a failure it
// resumes that sale, and a sale already under way is refused. The bar tabs' list is
// not touched, but their change signal is written once the sale is an order. It has
// no value of its own.
class TillSaleCompletionNotifier : public state::Notifier<std::monostate> {
    Q_OBJECT
public:
    std::monostate build(state::Ref& ref) override;

    // The sale made an order; fails with BarTabsNotifier::kNotConnectedMessage while
    // the store is not connected.
    QCoro::Task<ShopSaleOrder> completeShopSale(ShopSale sale);

private:
    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<ShopifyDraftOrdersApi> draftOrders_;
};

extern const state::NotifierProvider<TillSaleCompletionNotifier> tillSaleCompletionProvider;

} // namespace ravelin
