/*
 * Mirrors the store's live list of shelf labels and carries out the operations on it. build
 * subscribes to the list and a delivery replaces the state, while the operations write through the
 * repository and rely on the next delivery to show their effect. reject also changes the online
 * store and the held catalogue before it removes its entry. activateNewProductLabels takes the
 * queue from currentQueue, which covers the time before the first delivery, and leaves the choice
 * of entries to newProductActivations, a function that only computes. build has to run before any
 * operation, since it sets the container they use.
 */
#include "providers/pricing/price_labels_notifier.h"

#include "platform/crash_log.h"
#include "platform/document_store/write_batch.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/pricing/new_product_activations.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace ravelin {

const state::NotifierProvider<PriceLabelsNotifier> priceLabelsProvider(QStringLiteral("priceLabelsProvider"));

namespace {

void reportUnreadableLabels(const QList<repository::UnreadableDocument>& unreadable)
{
    for (const auto& document : unreadable) {
        // An unreadable entry that is not marked changed leaves no breadcrumb. Either way the
        // caller still goes on with the readable records.
        if (document.changed)
            platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE price labels: the entry %1 is left out: %2")
                                               .arg(document.id, document.message));
    }
}

// Decimal pounds as the online store writes them, in whole pence; none for a text
// that is not a finite number.
std::optional<qint64> pennies(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double pounds = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(pounds))
        return std::nullopt;
    // Whole pence can be compared exactly, which reject depends on: "12.99" becomes 1299.
    return pence::fromPounds(pounds);
}

QString moneyOrNone(const std::optional<qint64>& amount)
{
    return amount ? money::pounds(*amount) : QStringLiteral("none");
}

// Why a rejection is refused when the store's price is no longer the label's.
QString changedSinceMessage(bool compareAt, const std::optional<qint64>& current, qint64 labelPence)
{
    return QStringLiteral("The %1 in Shopify is now %2, not this label's %3: it has changed since, so it is left as "
                          "it is.")
        .arg(compareAt ? QStringLiteral("compare-at price") : QStringLiteral("price"), moneyOrNone(current),
            money::pounds(labelPence));
}

// The ids of the list that the queue holds pending, in the list's order.
QStringList stillPending(const QStringList& ids, const QList<PriceLabelChange>& queue)
{
    // Collected into a set first, so the queue is walked once and not again for every id.
    QSet<QString> pending;
    for (const PriceLabelChange& change : queue) {
        if (change.labelStatus == PriceLabelStatus::pending)
            pending.insert(change.id);
    }
    QStringList kept;
    for (const QString& id : ids) {
        if (pending.contains(id))
            kept.append(id);
    }
    // An id given twice would otherwise put two writes for the same entry into the batch.
    kept.removeDuplicates();
    return kept;
}

} // namespace

QList<PriceLabelChange> PriceLabelsNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    // Each build gets a flag of its own. The shared pointer serves both as the "has delivered"
    // value and as the identity of the build, so it must be a new object here and not the old one
    // reset.
    auto delivered = std::make_shared<bool>(false);
    delivered_ = delivered;
    // Without a store id there is nothing to listen to; the watch makes build run again once an id
    // arrives or changes.
    if (ref.watch(listenerStoreIdProvider).isEmpty())
        return {};
    const auto repository = ref.watch(priceLabelRepositoryProvider);
    QPointer self(this);
    auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchAll(
        [self, delivered](repository::ReadableList<PriceLabelChange> list) {
            reportUnreadableLabels(list.unreadable);
            // A callback left over from an earlier build still holds that build's flag, so the
            // comparison drops its list before it can replace the newer queue. The QPointer covers
            // a notifier that has been destroyed.
            if (!self || self->delivered_ != delivered)
                return;
            *delivered = true;
            self->setState(std::move(list.records));
        },
        [](const QString& message) {
            platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE price labels stream error: ") + message);
        }));
    // The lambda owns the registration, which keeps the listener alive until this build is
    // disposed of.
    ref.onDispose([registration] { registration->remove(); });
    // Until the first delivery the state looks just like a store without labels; delivered_ is
    // what lets currentQueue tell the two apart.
    return {};
}

QCoro::Task<QList<PriceLabelChange>> PriceLabelsNotifier::currentQueue()
{
    if (*delivered_)
        co_return state();
    if (container_->read(listenerStoreIdProvider).isEmpty())
        co_return QList<PriceLabelChange>();
    const auto repository = container_->read(priceLabelRepositoryProvider);
    repository::ReadableList<PriceLabelChange> stored = co_await repository->getAll();
    reportUnreadableLabels(stored.unreadable);
    co_return stored.records;
}

QCoro::Task<> PriceLabelsNotifier::createFromRrpUpdates(QList<PriceLabelChange> changes)
{
    const auto repository = container_->read(priceLabelRepositoryProvider);
    co_await repository->batchCreate(std::move(changes));
}

QCoro::Task<> PriceLabelsNotifier::acknowledge(QString id)
{
    const auto repository = container_->read(priceLabelRepositoryProvider);
    co_await repository->acknowledge(std::move(id), container_->read(clockProvider)());
}

QCoro::Task<> PriceLabelsNotifier::acknowledgeBulk(QStringList ids)
{
    // Copied into the coroutine, so that nothing after a suspension has to go through this, which
    // may have been destroyed by then.
    state::ProviderContainer* container = container_;
    QStringList pending = stillPending(ids, state());
    // Attempts 0, 1 and 2 may be followed by another, and attempt 3 passes its error on: with
    // kBulkRetries at 3 the batch is sent four times at most.
    for (int attempt = 0;; ++attempt) {
        if (pending.isEmpty())
            co_return;
        const auto repository = container->read(priceLabelRepositoryProvider);
        bool entryGone = false;
        try {
            co_await repository->acknowledgeBulk(pending, container->read(clockProvider)());
            co_return;
        } catch (const platform::WritePreconditionError& e) {
            if (e.reason() != platform::WritePreconditionError::Reason::NotFound || attempt >= kBulkRetries)
                throw;
            // C++ allows no co_await inside a catch handler, so the handler only sets this flag
            // and the list is read after it.
            entryGone = true;
        }
        if (entryGone) {
            // The chunk with an entry deleted meanwhile wrote nothing; chunks before it
            // did, and show acknowledged now, so the store's list says what is left.
            const repository::ReadableList<PriceLabelChange> stored = co_await repository->getAll();
            // Narrows the ids of the last attempt, not the original ones. If A, B and C were sent,
            // A was written in an earlier chunk and B is deleted, only C is sent again.
            pending = stillPending(pending, stored.records);
        }
    }
}

QCoro::Task<> PriceLabelsNotifier::deleteBatch(QStringList ids)
{
    const auto repository = container_->read(priceLabelRepositoryProvider);
    co_await repository->deleteBatch(std::move(ids));
}

QCoro::Task<> PriceLabelsNotifier::reject(PriceLabelChange change)
{
    state::ProviderContainer* container = container_;
    const std::shared_ptr<ShopifyCatalogueApi> catalogue = container->read(shopifyCatalogueApiProvider);
    if (!catalogue)
        throw Error(kNotConnectedMessage);
    const bool compareAt = change.priceMode == PriceUpdateMode::compareAtRrp;
    const qint64 oldPence = pence::fromPounds(change.oldPrice);
    const qint64 newPence = pence::fromPounds(change.newPrice);
    // Only an ordinary price entry needs an old price; rejecting a compare-at entry clears the
    // compare-at price and never uses oldPence.
    if (!compareAt && oldPence == 0)
        throw Error(kNoEarlierPriceMessage);

    const QStringList variantIds(change.shopifyVariantId);
    const QMap<QString, VariantPrices> live = co_await catalogue->getVariantPrices(variantIds);
    const auto held = live.constFind(change.shopifyVariantId);
    if (held == live.constEnd())
        throw Error(kVariantGoneMessage);
    const std::optional<qint64> current = compareAt ? pennies(held->compareAtPrice) : pennies(held->price);
    // The store already holds what the rejection restores (an earlier rejection restored
    // it and then failed to delete the entry): only the entry is left to remove.
    const bool restored = compareAt ? !current.has_value() : current == oldPence;
    // For a price entry from 10.00 to 12.00, a current price of 1200 goes on to the write, 1000
    // counts as restored and goes on to the deletion alone, and 1100 is refused, so a later price
    // change is not overwritten.
    if (current != newPence && !restored) {
        throw Error(changedSinceMessage(compareAt, current, newPence));
    }

    // The update for the store and the patch for the held catalogue are filled side by side, so
    // both describe the same change.
    PriceUpdate update{change.shopifyProductId, change.shopifyVariantId, std::nullopt, std::nullopt, false};
    PricePatch patch{change.shopifyVariantId, std::nullopt, std::nullopt, false};
    if (compareAt) {
        update.clearCompareAt = true;
        patch.clearCompareAt = true;
    } else {
        update.price = money::decimals(oldPence);
        patch.price = update.price;
    }
    // Skipped when the store already holds the old value.
    if (current == newPence)
        co_await catalogue->updateVariantPrices(QList<PriceUpdate>(1, update));
    // Comes after the store's write, so a failed write leaves the held catalogue as it was. The
    // entry goes last: if its deletion fails, it stays in the queue and can be rejected again.
    container->notifier(productsProvider).patchVariantPrices(QList<PricePatch>(1, patch));
    const auto repository = container->read(priceLabelRepositoryProvider);
    co_await repository->deleteBatch(QStringList(change.id));
}

QCoro::Task<int> PriceLabelsNotifier::activateNewProductLabels(Catalogue products)
{
    state::ProviderContainer* container = container_;
    // A named local on purpose: newProductActivations keeps pointers into the list while it works.
    const QList<PriceLabelChange> queue = co_await currentQueue();
    QList<FirestorePriceLabelRepository::Activation> activations = newProductActivations(queue, products);
    if (activations.isEmpty())
        co_return 0;
    const int count = int(activations.size());
    const auto repository = container->read(priceLabelRepositoryProvider);
    co_await repository->batchActivate(std::move(activations));
    co_return count;
}

QList<FirestorePriceLabelRepository::Activation> newProductActivations(
    const QList<PriceLabelChange>& queue, const Catalogue& products)
{
    QList<const PriceLabelChange*> candidates;
    for (const PriceLabelChange& change : queue) {
        // Every status except acknowledged qualifies, not only pending.
        if (change.isNewProduct && change.labelStatus != PriceLabelStatus::acknowledged)
            candidates.append(&change);
    }
    if (candidates.isEmpty())
        return {};
    // Both the hash and the candidates point into the caller's lists, which are neither copied nor
    // changed here.
    QHash<QString, const ShopifyProduct*> byId;
    byId.reserve(products.size());
    for (const ProductRecord& product : products)
        byId.insert(product->id, product.get());
    QList<FirestorePriceLabelRepository::Activation> activations;
    for (const PriceLabelChange* change : candidates) {
        const ShopifyProduct* product = byId.value(change->shopifyProductId);
        // A product that is missing from the catalogue or not active gets no activation, so its
        // entry stays as it is and a later download can pick it up.
        if (!product || product->status != QLatin1String("ACTIVE"))
            continue;
        double price = change->newPrice;
        const auto variant = std::find_if(product->variants.begin(), product->variants.end(),
            [&](const ProductVariant& v) { return v.id == change->shopifyVariantId; });
        if (variant != product->variants.end()) {
            // The variant's price replaces the entry's only if it can be parsed: an entry at 5.00
            // whose variant now reads "5.49" is activated at 549 / 100 = 5.49, and with an empty
            // price it keeps 5.00.
            if (const std::optional<qint64> live = pennies(variant->price))
                price = double(*live) / 100;
        }
        activations.append({change->id, price});
    }
    return activations;
}

} // namespace ravelin
