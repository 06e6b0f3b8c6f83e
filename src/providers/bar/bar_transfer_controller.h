#pragma once

#include "models/online_store/shopify_product.h"
#include "models/operation_entry.h"
#include "services/bar/bar_products.h"
#include "services/bar/bar_shot_pricing.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "state/async_value.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Bottle-to-bar transfers, new bar products and tastings. The state is the outcome of
// the last transfer: none at first, loading while one runs, the pricing it set, or
// its failure, which stays until the next transfer. The figures come from the
// accounting settings as loaded whole: a transfer or a tasting waits for their load,
// and is refused when they could not be read, rather than priced from the defaults.
class BarTransferController : public state::Notifier<state::AsyncValue<std::optional<BarShotPricing>>> {
    Q_OBJECT
public:
    using State = state::AsyncValue<std::optional<BarShotPricing>>;

    State build(state::Ref& ref) override;

    // Moves the bottles to the bar product's variant; the pricing, or none when it did
    // not happen (the reason is then the state). Never throws. After success the
    // catalogue is downloaded again, not waited for. The transfer is an operation of the
    // journal: while one of the same bottles to the same variant is unfinished (its
    // answer lost, its cost or price not set), asking again finishes that one.
    QCoro::Task<std::optional<BarShotPricing>> transfer(QString barProductId, ProductVariant barVariant,
        ProductVariant bottleVariant, qint64 bottles, int sizeCl);
    // With newProduct, first creates the bar product from the bottle, then transfers
    // to it; otherwise transfers to the bar product and variant given. Every outcome
    // lands in the state; a failure after a product was created names it.
    QCoro::Task<> createAndTransfer(ShopifyProduct bottle, ProductVariant bottleVariant, qint64 bottles, bool newProduct,
        std::optional<ShopifyProduct> barProduct, std::optional<ProductVariant> barVariant, int sizeCl);
    // Creates, stocks at the bar alone, publishes to the point of sale and the online
    // store, and queues a shelf label for the bar product of a bottle. The product is
    // put in the cached catalogue as soon as the store has made it; a failure after
    // that names it, so a second attempt picks it instead of making another.
    QCoro::Task<ShopifyProduct> createBarProduct(ShopifyProduct bottle, ProductVariant bottleVariant, int sizeCl);
    // Finishes the journaled transfer ("Finish" in the list of unfinished operations),
    // as transfer() does; the outcome lands in the state.
    QCoro::Task<> finishTransfer(QString id);
    // Takes the tasting's shots off the bar stock of each bottle in one adjustment
    // (one change per inventory item, however often it is given); gives the shots per
    // bottle. Leaves the state as it is.
    QCoro::Task<qint64> recordTasting(QList<ProductVariant> variants, qint64 people);

private:
    // The transfer itself; throws its failure.
    QCoro::Task<BarShotPricing> runTransfer(QString barProductId, ProductVariant barVariant,
        ProductVariant bottleVariant, qint64 bottles, int sizeCl);
    // The journaled transfer from where its entry stands; ended done, forgotten when the
    // store refused it with nothing moved, else kept with its problem.
    QCoro::Task<BarShotPricing> runJournaled(OperationEntry entry);
    // Creates the product on the journal: an attempt whose answer was lost is looked for
    // in the store (by its title, with growing pauses) before another is made, and one
    // made by an attempt of the last days is given again.
    QCoro::Task<ShopifyProduct> createJournaled(
        std::shared_ptr<ShopifyCatalogueApi> catalogue, NewBarProduct made, QStringList stockedAt, NewProductExtras extras);
    void downloadCatalogue();

    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<BarTransferController> barTransferControllerProvider;

} // namespace ravelin
