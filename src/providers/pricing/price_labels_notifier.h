#pragma once

#include "models/online_store/catalogue.h"
#include "models/pricing/price_label_change.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The shelf-label queue of the store: every entry, pending and acknowledged, newest
// first, as the store's live list delivers it while signed in to a store. Operations
// write to the store through the repository of the moment and never edit the list
// here: the live list brings every device's changes back. Features that change selling
// prices in the online store queue their labels here once the store has the change.
class PriceLabelsNotifier : public state::Notifier<QList<PriceLabelChange>> {
    Q_OBJECT
public:
    static inline const QString kNotConnectedMessage = QStringLiteral("Not connected to Shopify");
    static inline const QString kNoEarlierPriceMessage =
        QStringLiteral("This label has no earlier price to put back (it was queued for a new product), so Shopify "
                       "keeps its price. Change the price there if it is wrong.");
    static inline const QString kVariantGoneMessage =
        QStringLiteral("This variant is no longer in Shopify, so there is no price to put back.");
    // How often a bulk acknowledgement tries again without the entries deleted meanwhile.
    static constexpr int kBulkRetries = 3;

    QList<PriceLabelChange> build(state::Ref& ref) override;

    // Writes the entries, each whole at its id; nothing for an empty list.
    QCoro::Task<> createFromRrpUpdates(QList<PriceLabelChange> changes);
    QCoro::Task<> acknowledge(QString id);
    // Acknowledges those of the entries that the queue still shows pending; one deleted
    // meanwhile on another device is dropped and the rest sent again.
    QCoro::Task<> acknowledgeBulk(QStringList ids);
    QCoro::Task<> deleteBatch(QStringList ids);
    // Puts the entry's price change back in the online store and in the catalogue held
    // here, then removes the entry. The store's price is read first and put back only
    // while it is still the entry's new price (for a compare-at entry, its compare-at
    // price). When the store already holds the entry's old price (no compare-at price,
    // for a compare-at entry), as after a rejection whose deletion failed, only the
    // entry is removed. Otherwise, for an entry without an earlier price (a new
    // product's), or without a connection, it fails with a message and changes nothing.
    QCoro::Task<> reject(PriceLabelChange change);
    // Turns the pending new-product entries whose product the downloaded catalogue
    // shows active into ordinary pending price changes at the variant's live price (the
    // entry's own when the variant or its price cannot be read); gives how many.
    QCoro::Task<int> activateNewProductLabels(Catalogue products);

private:
    // The queue as delivered; read once from the store while no list has arrived yet.
    QCoro::Task<QList<PriceLabelChange>> currentQueue();

    state::ProviderContainer* container_ = nullptr;
    // Whether the live list of this build has delivered a list.
    std::shared_ptr<bool> delivered_ = std::make_shared<bool>(false);
};

extern const state::NotifierProvider<PriceLabelsNotifier> priceLabelsProvider;

} // namespace ravelin
