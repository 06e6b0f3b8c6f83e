// The operations that end a sale as a paid online-store order: a till sale, a bar tab
// paid here, and a bar tab paid on the store's own terminal (closed at no value). The
// steps are SaleCompletion's, which resumes a sale that failed part-way; a tab leaves
// the list only once the store has completed its order.
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/sale_completion_provider.h"
#include "providers/accounts/staff_providers.h"
#include "providers/turn_queue.h"
#include "services/online_store/shopify_service.h"
#include "state/provider_container.h"

#include <QPointer>

namespace ravelin {

namespace {

// Ends a turn however the coroutine that took it leaves.
struct TurnRelease {
    std::shared_ptr<TurnQueue> queue;
    ~TurnRelease() { queue->release(); }
};

} // namespace

QCoro::Task<ShopSaleOrder> BarTabsNotifier::completeShopSale(ShopSale sale)
{
    const std::shared_ptr<ShopifyService> service = client();
    const std::optional<AppUser> staff = container_->read(currentAppUserProvider);
    const QString shopLocationId = container_->notifier(shopLocationIdProvider).ensureLoaded().value_or(QString());
    const std::shared_ptr<SaleCompletion> completion = container_->read(saleCompletionProvider);
    const QPointer<BarTabsNotifier> self(this);
    const ShopSaleOrder order = co_await completion->completeShopSale(service, std::move(sale), staff, shopLocationId);
    if (self)
        self->signalChange();
    co_return order;
}

QCoro::Task<QString> BarTabsNotifier::completeWithPayment(QString localId)
{
    co_return co_await endTab(std::move(localId), false);
}

QCoro::Task<QString> BarTabsNotifier::finaliseTab(QString localId)
{
    co_return co_await endTab(std::move(localId), true);
}

QCoro::Task<QString> BarTabsNotifier::endTab(QString localId, bool closeAtNoValue)
{
    const std::shared_ptr<ShopifyService> service = client();
    tabInStore(localId);
    const std::shared_ptr<SaleCompletion> completion = container_->read(saleCompletionProvider);
    // The tab's line changes still on their way reach the store first.
    std::shared_ptr<TurnQueue>& slot = lineQueues_[localId];
    if (!slot)
        slot = std::make_shared<TurnQueue>();
    const TurnRelease release{slot};
    const QPointer<BarTabsNotifier> self(this);
    auto turn = release.queue->take();
    co_await turn;
    if (!self)
        throw Error(QStringLiteral("The bar tabs were closed before the tab could be completed."));
    const DraftOrder tab = self->tabInStore(localId);
    const std::optional<QString> barLocationId = self->container_->notifier(barLocationIdProvider).state();
    QString name;
    if (closeAtNoValue)
        name = co_await completion->finaliseTab(service, tab, barLocationId);
    else
        name = co_await completion->completeTab(service, tab, barLocationId.value_or(QString()));
    if (self) {
        self->removeTab(localId);
        self->signalChange();
    }
    co_return name;
}

} // namespace ravelin
