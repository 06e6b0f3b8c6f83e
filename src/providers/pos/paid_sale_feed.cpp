/*
 * Builds the paid-sale feed and ties the cached catalogue's stock to it. A published sale goes to
 * the connected handler, which works out what was sold from the shop and the bar and lowers it
 * locally.
 */
#include "providers/pos/paid_sale_feed.h"

#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/products_provider.h"
#include "services/pos/sold_stock.h"
#include "state/provider_container.h"

#include <QPointer>

namespace ravelin {

const state::Provider<std::shared_ptr<PaidSaleFeed>> paidSaleFeedProvider(
    QStringLiteral("paidSaleFeedProvider"), [](state::Ref& ref) {
        auto feed = std::make_shared<PaidSaleFeed>();
        // A guarded pointer, as a holder of the feed may outlive the container.
        const QPointer<state::ProviderContainer> container(&ref.container());
        auto applied = std::make_shared<QSet<QString>>();
        QObject::connect(feed.get(), &PaidSaleFeed::paid, feed.get(), [container, applied](const PaidSale& sale) {
            // A sale with an empty key cannot be told from another, so it is never taken for a
            // repeat.
            if (!container || (!sale.saleKey.isEmpty() && applied->contains(sale.saleKey)))
                return;
            applied->insert(sale.saleKey);
            const QString shop = container->read(shopLocationIdProvider).value_or(QString());
            const QString bar = container->read(barLocationIdProvider).value_or(QString());
            container->notifier(productsProvider).adjustStockLocally(soldStock(sale, shop, bar));
        });
        return feed;
    });

} // namespace ravelin
