#include "providers/stock/overstock_providers.h"

#include "providers/accounting_config_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/stock/overstock_sales_provider.h"
#include "providers/suppliers/restock_offers_provider.h"
#include "providers/value_releaser_provider.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<HeldChoice<int>> overstockWindowProvider(QStringLiteral("overstockWindowProvider"),
    [](state::Ref&) { return std::make_unique<HeldChoice<int>>(kDefaultOverstockWindow); });

namespace {

// The catalogue's keys, made again on the thread pool whenever the list changes.
std::unique_ptr<ReportCatalogueNotifier> reportCatalogueOver(
    state::Ref& owner, const state::Provider<state::AsyncValue<Catalogue>>& catalogue, const QString& name)
{
    return std::make_unique<ReportCatalogueNotifier>(
        name,
        [&catalogue](state::Ref& ref) {
            return BackgroundReportPlan<std::shared_ptr<const ReportCatalogue>>::built(
                [products = ref.watch(catalogue).valueOr({}),
                    identity = ref.watch(accountingConfigProvider).config.barIdentity]() -> std::shared_ptr<const ReportCatalogue> {
                    return std::make_shared<const ReportCatalogue>(reportCatalogueOf(products, identity));
                });
        },
        owner.read(valueReleaserProvider));
}

// What a report's build does while the keys are not ready: the plan to return, none once
// they are.
template <typename T>
std::optional<BackgroundReportPlan<T>> whileKeysLoad(const state::AsyncValue<std::shared_ptr<const ReportCatalogue>>& keys)
{
    if (keys.hasError())
        return BackgroundReportPlan<T>::shown(state::AsyncValue<T>::error(keys.error()));
    if (!keys.isData())
        return keys.hasValue() ? BackgroundReportPlan<T>::waiting()
                               : BackgroundReportPlan<T>::shown(state::AsyncValue<T>::loading());
    return std::nullopt;
}

} // namespace

const state::NotifierProvider<ReportCatalogueNotifier> overstockCatalogueProvider(
    QStringLiteral("overstockCatalogueProvider"), [](state::Ref& owner) {
        return reportCatalogueOver(owner, allProductsCachedProvider, QStringLiteral("overstock catalogue keys"));
    });

const state::NotifierProvider<ReportCatalogueNotifier> missingCostCatalogueProvider(
    QStringLiteral("missingCostCatalogueProvider"), [](state::Ref& owner) {
        return reportCatalogueOver(owner, allProductsUnfilteredProvider, QStringLiteral("missing-cost catalogue keys"));
    });

const state::NotifierProvider<OverstockReportNotifier> overstockReportProvider(
    QStringLiteral("overstockReportProvider"), [](state::Ref& owner) {
        return std::make_unique<OverstockReportNotifier>(
            QStringLiteral("overstock report build"), [](state::Ref& ref) {
                using Plan = BackgroundReportPlan<QList<OverstockItem>>;
                using Value = state::AsyncValue<QList<OverstockItem>>;
                const int window = ref.watch(overstockWindowProvider);
                const state::AsyncValue<SoldUnits> sold = ref.watch(overstockSalesProvider(window));
                if (sold.isLoading())
                    return Plan::shown(Value::loading());
                if (sold.hasError())
                    return Plan::shown(Value::error(sold.error()));
                const auto keys = ref.watch(overstockCatalogueProvider);
                if (auto plan = whileKeysLoad<QList<OverstockItem>>(keys))
                    return std::move(*plan);
                const int month = ref.read(clockProvider)().date().month();
                return Plan::built([catalogue = *keys.value(), offers = ref.watch(restockOffersProvider), sold = sold.valueOr({}), window, month] {
                    const CostResolution costOf = [&offers](const ShopifyProduct&, const ProductVariant& variant) {
                        return resolveCost(variant, offers);
                    };
                    return buildOverstockItems(*catalogue, sold, costOf, window, month);
                });
            },
            owner.read(valueReleaserProvider));
    });

const state::Provider<int> missingCostWindowProvider(
    QStringLiteral("missingCostWindowProvider"), [](state::Ref&) { return kMissingCostWindow; });

const state::NotifierProvider<HeldChoice<MissingCostReasons>> missingCostReasonFilterProvider(
    QStringLiteral("missingCostReasonFilterProvider"),
    [](state::Ref&) { return std::make_unique<HeldChoice<MissingCostReasons>>(MissingCostFilter().reasons); });
const state::NotifierProvider<HeldChoice<bool>> missingCostOnlyFixableProvider(
    QStringLiteral("missingCostOnlyFixableProvider"), [](state::Ref&) { return std::make_unique<HeldChoice<bool>>(false); });
const state::NotifierProvider<HeldChoice<bool>> missingCostShowBarProvider(
    QStringLiteral("missingCostShowBarProvider"), [](state::Ref&) { return std::make_unique<HeldChoice<bool>>(true); });
const state::NotifierProvider<HeldChoice<MissingCostSort>> missingCostSortProvider(QStringLiteral("missingCostSortProvider"),
    [](state::Ref&) { return std::make_unique<HeldChoice<MissingCostSort>>(MissingCostSort::stockDesc); });
const state::NotifierProvider<HeldChoice<QString>> missingCostSearchProvider(
    QStringLiteral("missingCostSearchProvider"), [](state::Ref&) { return std::make_unique<HeldChoice<QString>>(QString()); });

MissingCostFilter missingCostFilterOf(state::Ref& ref)
{
    MissingCostFilter filter;
    filter.reasons = ref.watch(missingCostReasonFilterProvider);
    filter.onlyFixable = ref.watch(missingCostOnlyFixableProvider);
    filter.showBar = ref.watch(missingCostShowBarProvider);
    filter.search = ref.watch(missingCostSearchProvider);
    filter.sort = ref.watch(missingCostSortProvider);
    return filter;
}

const state::NotifierProvider<MissingCostReportNotifier> missingCostReportProvider(
    QStringLiteral("missingCostReportProvider"), [](state::Ref& owner) {
        return std::make_unique<MissingCostReportNotifier>(
            QStringLiteral("missing-cost report build"), [](state::Ref& ref) {
                using Plan = BackgroundReportPlan<QList<MissingCostItem>>;
                using Value = state::AsyncValue<QList<MissingCostItem>>;
                const int window = ref.watch(missingCostWindowProvider);
                const state::AsyncValue<Catalogue> catalogue = ref.watch(productsProvider);
                if (catalogue.isLoading() && !catalogue.hasValue())
                    return Plan::shown(Value::loading());
                const state::AsyncValue<SoldUnits> sold = ref.watch(overstockSalesProvider(window));
                if (sold.isLoading())
                    return Plan::shown(Value::loading());
                if (sold.hasError())
                    return Plan::shown(Value::error(sold.error()));
                const auto keys = ref.watch(missingCostCatalogueProvider);
                if (auto plan = whileKeysLoad<QList<MissingCostItem>>(keys))
                    return std::move(*plan);
                return Plan::built([catalogue = *keys.value(), offers = ref.watch(restockOffersProvider),
                                       sold = sold.valueOr({}), pricing = ref.watch(accountingConfigProvider).config.barPricing] {
                    return buildMissingCostReport(pricing, *catalogue, sold, offers);
                });
            },
            owner.read(valueReleaserProvider));
    });

const state::NotifierProvider<MissingCostReportNotifier> missingCostFilteredProvider(
    QStringLiteral("missingCostFilteredProvider"), [](state::Ref& owner) {
        return std::make_unique<MissingCostReportNotifier>(
            QStringLiteral("missing-cost filter"), [](state::Ref& ref) {
                using Plan = BackgroundReportPlan<QList<MissingCostItem>>;
                using Value = state::AsyncValue<QList<MissingCostItem>>;
                const Value report = ref.watch(missingCostReportProvider);
                const MissingCostFilter filter = missingCostFilterOf(ref);
                if (report.hasError())
                    return Plan::shown(Value::error(report.error()));
                if (!report.isData())
                    return report.hasValue() ? Plan::waiting() : Plan::shown(Value::loading());
                return Plan::built([items = *report.value(), filter] { return filterMissingCost(items, filter); });
            },
            owner.read(valueReleaserProvider));
    });

} // namespace ravelin
