#include "providers/stock/overstock_providers.h"
#include "providers/value_releaser_provider.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;

namespace {

template <typename T>
using Numbered = std::shared_ptr<const NumberedFigures<T>>;

const state::NotifierProvider<HeldChoice<Numbered<VariantSales>>> heldSalesProvider(QStringLiteral("heldSalesProvider"),
    [](state::Ref&) { return std::make_unique<HeldChoice<Numbered<VariantSales>>>(nullptr); });
const state::NotifierProvider<HeldChoice<Numbered<VariantOffers>>> heldOffersProvider(
    QStringLiteral("heldOffersProvider"), [](state::Ref&) { return std::make_unique<HeldChoice<Numbered<VariantOffers>>>(nullptr); });

// A figures provider that shows the held figures, loading until there are some.
template <typename T>
state::ProviderOverride heldFigures(const state::NotifierProvider<BackgroundReportNotifier<Numbered<T>>>& provider,
    const state::NotifierProvider<HeldChoice<Numbered<T>>>& held)
{
    return state::overrideProvider(provider, [&held](state::Ref& owner) {
        return std::make_unique<BackgroundReportNotifier<Numbered<T>>>(QStringLiteral("held figures"),
            [&held](state::Ref& ref) {
                using Value = state::AsyncValue<Numbered<T>>;
                const Numbered<T> figures = ref.watch(held);
                return BackgroundReportPlan<Numbered<T>>::shown(figures ? Value::data(figures) : Value::loading());
            },
            owner.read(valueReleaserProvider));
    });
}

// The keys of a catalogue of one product with five bottles in stock, none sold and no
// cost recorded: a dead line.
std::shared_ptr<const ReportCatalogue> oneLineKeys(const QString& title)
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/" + title;
    product.title = title;
    ProductVariant variant;
    variant.id = "gid://shopify/ProductVariant/" + title;
    variant.inventoryLevels.append({"shop", "Shop", 5, 5});
    product.variants.append(variant);
    return std::make_shared<const ReportCatalogue>(reportCatalogueOf({makeProductRecord(product)}, BarIdentity::builtIn()));
}

// No offers, or one at £4 a bottle for the keys' one variant.
Numbered<VariantOffers> offersOf(const std::shared_ptr<const ReportCatalogue>& keys, bool offered)
{
    SupplierOffer offer;
    offer.supplierId = "ward";
    offer.supplierName = "Ward Wines";
    offer.bottleCost = 4;
    RestockOffers offers;
    if (offered)
        offers.insert(keys->products.front()->variants.front().id, {offer});
    return std::make_shared<const NumberedFigures<VariantOffers>>(keys, variantOffersOf(*keys, offers));
}

Numbered<VariantSales> salesOf(const std::shared_ptr<const ReportCatalogue>& keys)
{
    return std::make_shared<const NumberedFigures<VariantSales>>(keys, variantSalesOf(*keys, {}));
}

QStringList linesOf(const state::AsyncValue<QList<OverstockItem>>& report)
{
    QStringList lines;
    for (const OverstockItem& line : report.valueOr({}))
        lines.append(line.product->title + (line.unitCost ? QStringLiteral(" at cost") : QString()));
    return lines;
}

} // namespace

TEST(OverstockReport, BuildsOnlyFromSalesAndOffersOfTheSameKeys)
{
    state::ProviderContainer container({heldFigures(overstockVariantSalesProvider, heldSalesProvider),
        heldFigures(overstockVariantOffersProvider, heldOffersProvider)});
    // Every report shown, as a screen listening to it would show them.
    QList<QStringList> shown;
    const state::Subscription listening = container.listen(overstockReportProvider,
        [&shown](const auto&, const state::AsyncValue<QList<OverstockItem>>& report) {
            if (report.isData())
                shown.append(linesOf(report));
        });
    const auto before = oneLineKeys("Old Gin");
    const auto after = oneLineKeys("New Rum");
    container.notifier(heldSalesProvider).set(salesOf(before));
    container.notifier(heldOffersProvider).set(offersOf(before, false));
    ASSERT_EVENTUALLY_EQ(shown.size(), 1);

    // The offers made again for new keys while the sales still hold the old: the new
    // offers would be read by the old keys' numbering (the old gin at the new rum's
    // cost), so nothing is built and the report shown is kept, loading.
    container.notifier(heldOffersProvider).set(offersOf(after, true));
    processFor(200);
    EXPECT_TRUE(container.read(overstockReportProvider).isLoading());
    EXPECT_EQ(linesOf(container.read(overstockReportProvider)), QStringList{"Old Gin"});

    container.notifier(heldSalesProvider).set(salesOf(after));
    ASSERT_EVENTUALLY_EQ(shown.size(), 2);
    EXPECT_EQ(shown, (QList<QStringList>{{"Old Gin"}, {"New Rum at cost"}}));
}
