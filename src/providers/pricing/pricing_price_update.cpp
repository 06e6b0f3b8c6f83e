/*
 * Sends chosen selling prices to the online store and brings everything else into line with what
 * it accepted. The rows are grouped by product and written one group at a time; the accepted ones
 * then patch the held catalogue, go into the shelf-label queue and, if nothing failed, are
 * followed by a fresh download. Failures of the store and of the queue are collected in the
 * outcome instead of being thrown.
 */
#include "providers/pricing/pricing_price_update.h"

#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/pricing/price_labels_notifier.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "state/provider_container.h"
#include "utils/money_text.h"

#include <QHash>

namespace ravelin::pricing {

namespace {

const QString kSupplierName = QStringLiteral("Cost Comparison");

// The rows by product, in the order each product first comes.
QList<QList<const PricedRow*>> byProduct(const QList<PricedRow>& rows)
{
    QList<QList<const PricedRow*>> groups;
    QHash<QString, qsizetype> groupOf;
    for (const PricedRow& priced : rows) {
        auto it = groupOf.constFind(priced.row.productId);
        if (it == groupOf.constEnd()) {
            // The map stores the group's index, read before the group is appended, so it is the
            // position the new group will take. Rows of products A, B, A give the groups A, A and
            // B.
            it = groupOf.insert(priced.row.productId, groups.size());
            groups.append(QList<const PricedRow*>());
        }
        groups[*it].append(&priced);
    }
    return groups;
}

} // namespace

QCoro::Task<PricingUpdateOutcome> applyPricingPrices(state::ProviderContainer& container, QList<PricedRow> rows)
{
    PricingUpdateOutcome outcome;
    outcome.asked = int(rows.size());
    const std::shared_ptr<ShopifyCatalogueApi> catalogue = container.read(shopifyCatalogueApiProvider);
    if (!catalogue) {
        outcome.failure = PriceLabelsNotifier::kNotConnectedMessage;
        co_return outcome;
    }

    // One product at a time, so a failure part-way still knows what the store took.
    QList<const PricedRow*> taken;
    // The groups point into rows, which the coroutine holds by value, so they stay valid across
    // each co_await.
    for (const QList<const PricedRow*>& product : byProduct(rows)) {
        QList<PriceUpdate> updates;
        for (const PricedRow* priced : product)
            updates.append({priced->row.productId, priced->row.variantId, money::decimals(priced->pricePence),
                std::nullopt, false});
        try {
            co_await catalogue->updateVariantPrices(updates);
        } catch (...) {
            outcome.failure = errorMessage(std::current_exception());
            // The products after the failed one are not tried, but those already taken still get
            // their patches and labels below.
            break;
        }
        taken.append(product);
    }
    outcome.written = int(taken.size());
    if (taken.isEmpty())
        co_return outcome;

    QList<PricePatch> patches;
    QList<PriceLabelChange> labels;
    // Read once, so all labels of this run carry the same time.
    const QDateTime now = container.read(clockProvider)();
    for (const PricedRow* priced : taken) {
        // The label's new price is parsed back from this text, so it matches what the store was
        // sent.
        const QString price = money::decimals(priced->pricePence);
        patches.append({priced->row.variantId, price, std::nullopt, false});
        labels.append(PriceLabelChange::create(QString(), kSupplierName, priced->row.productId, priced->row.variantId,
            priced->row.title, double(priced->row.pricePence) / 100, price.toDouble(), PriceUpdateMode::sellAtRrp, now,
            priced->row.variantTitle.isEmpty() ? std::nullopt : std::optional(priced->row.variantTitle)));
    }
    // Done before the labels are queued, so a failure there does not keep the new prices out of
    // the held catalogue.
    container.notifier(productsProvider).patchVariantPrices(patches);
    try {
        co_await container.notifier(priceLabelsProvider).createFromRrpUpdates(labels);
        outcome.labelsQueued = true;
    } catch (...) {
        const QString labelFailure = errorMessage(std::current_exception());
        // Keeps the store's failure in front: "X" followed by a label failure "Y" reads "X; the
        // labels were not queued: Y".
        outcome.failure = outcome.failure ? *outcome.failure + QStringLiteral("; the labels were not queued: ") + labelFailure
                                          : labelFailure;
    }
    // A label failure also skips the download, even when every price was written.
    if (!outcome.failure)
        co_await container.notifier(productsProvider).downloadAll();
    co_return outcome;
}

} // namespace ravelin::pricing
