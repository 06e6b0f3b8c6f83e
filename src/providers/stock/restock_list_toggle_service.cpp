/*
 * Connects a control for one variant with the supplier restock list. Following joins two provider
 * answers, whether the variant is on the list and whether it can be restocked, into one look that
 * is told at the start and after each change. The other methods pass the call on to the notifiers
 * and providers of the container they are given. The class keeps no state: what a follow needs is
 * held in a shared struct tied to its owner.
 */
#include "providers/stock/restock_list_toggle_service.h"

#include "providers/accounts/staff_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/stock/restock_list_provider.h"
#include "state/provider_container.h"

#include <QObject>

#include <memory>

namespace ravelin {

// Calls onLook once before returning, with the answers as read, and afterwards when either one
// changes.
void StockRestockListToggle::follow(state::ProviderContainer& container, QObject* owner, const QString& variantId,
    std::function<void(const Look&)> onLook) const
{
    // Both answers are kept here and told together, so one change tells one look.
    struct Follow {
        Look look;
        std::function<void(const Look&)> onLook;
        state::Subscription onList;
        state::Subscription restockable;
    };
    auto follow = std::make_shared<Follow>();
    follow->onLook = std::move(onLook);
    follow->look = {container.read(isOnRestockListProvider(variantId)),
        container.read(isRestockableVariantProvider(variantId))};
    // The struct holds the subscriptions, so callbacks holding it strongly would form a cycle and
    // it could never be freed.
    std::weak_ptr<Follow> weak = follow;
    follow->onList = container.listen(
        isOnRestockListProvider(variantId),
        [weak](const auto&, bool next) {
            // A value equal to the one held, such as the answer already read above, tells nothing.
            if (const auto f = weak.lock(); f && f->look.onList != next) {
                f->look.onList = next;
                f->onLook(f->look);
            }
        },
        false, owner);
    follow->restockable = container.listen(
        isRestockableVariantProvider(variantId),
        [weak](const auto&, bool next) {
            if (const auto f = weak.lock(); f && f->look.restockable != next) {
                f->look.restockable = next;
                f->onLook(f->look);
            }
        },
        false, owner);
    // The follow lives as long as its owner.
    auto* keeper = new QObject(owner);
    // This lambda holds the lasting strong reference. Deleting the owner deletes its child, which
    // releases the struct and both subscriptions.
    QObject::connect(keeper, &QObject::destroyed, [follow]() mutable { follow.reset(); });
    follow->onLook(follow->look);
}

QCoro::Task<std::optional<RestockListToggle::Added>> StockRestockListToggle::add(state::ProviderContainer* container,
    QString variantId, RestockReason reason, RestockSource source, std::optional<qint64> soldQty) const
{
    RestockListNotifier& list = container->notifier(restockListProvider);
    const std::optional<RestockItem> line = co_await list.addFromVariant(variantId, reason, source, soldQty);
    if (!line)
        co_return std::nullopt;
    co_return Added{line->qtyLabel(), line->supplierId, line->supplierName};
}

void StockRestockListToggle::remove(state::ProviderContainer& container, const QString& variantId) const
{
    container.notifier(restockListProvider).removeVariant(variantId);
}

bool StockRestockListToggle::mayViewList(state::ProviderContainer& container) const
{
    return container.read(currentPermissionsProvider).contains(kSuppliersPermission);
}

void StockRestockListToggle::openList(state::ProviderContainer& container) const
{
    container.notifier(tabManagerProvider).openOrFocus(kListPath, kListTitle, kListIcon);
}

} // namespace ravelin
