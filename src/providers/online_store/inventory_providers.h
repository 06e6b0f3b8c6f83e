#pragma once

#include "models/online_store/shopify_location.h"
#include "models/stock_source.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <memory>

namespace ravelin {

class InventorySource;

// The online store's active locations (the first 30); an empty list while the store
// is not connected. Read again whenever the client changes.
class LocationsNotifier : public state::AsyncNotifier<QList<ShopifyLocation>> {
    Q_OBJECT
protected:
    QCoro::Task<QList<ShopifyLocation>> load(state::Ref& ref) override;
};
extern const state::NotifierProvider<LocationsNotifier> locationsProvider;

// The accounting settings' stock source: the default, the online store, until the
// settings are read. Only a change of this field reaches the stock interface.
extern const state::Provider<StockSource> stockSourceProvider;

// The stock source of stock-moving features; none while the store is not connected.
// Reading it fails for application-managed stock.
extern const state::Provider<std::shared_ptr<InventorySource>> inventorySourceProvider;

} // namespace ravelin
