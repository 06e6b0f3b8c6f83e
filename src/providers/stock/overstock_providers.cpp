/*
 * Builds two stock reports in stages: a catalogue becomes keys, the keys number the units sold and
 * the supplier offers, and a report joins the two sets of figures. Each stage watches the one
 * before it, so a change runs on down the chain, and the heavy work sits in a lambda over captured
 * values that runs on the thread pool. The overstock and missing-cost chains share the helper
 * functions but each has its own keys. Sales and offers carry the keys they were made with, and a
 * report is built from them once both hold the same ones. The missing-cost chain has a last stage
 * that filters the finished report by the choices held for its screen.
 */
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
    // The lambda outlives this call and holds the provider by reference, so the caller must pass
    // one that lives as long as the notifier, as the namespace-scope providers below do. A
    // temporary would leave it dangling.
    return std::make_unique<ReportCatalogueNotifier>(
        name,
        [&catalogue](state::Ref& ref) {
            // Both watches run in the capture list, before the work is handed over, so the pool's
            // lambda touches plain values and not ref. A catalogue without a value counts as an
            // empty one here, so ready keys do not by themselves show that a catalogue has loaded.
            return BackgroundReportPlan<std::shared_ptr<const ReportCatalogue>>::built(
                [products = ref.watch(catalogue).valueOr({}),
                    identity = ref.watch(accountingConfigProvider).config.barIdentity]() -> std::shared_ptr<const ReportCatalogue> {
                    return std::make_shared<const ReportCatalogue>(reportCatalogueOf(products, identity));
                });
        },
        owner.read(valueReleaserProvider));
}

// What a build does while what it is made from is not ready: the plan to return, none
// once it is.
template <typename T, typename Input>
std::optional<BackgroundReportPlan<T>> whileInputLoads(const state::AsyncValue<Input>& input)
{
    // Tested first, so an input that failed shows its error even if it still holds an older value.
    if (input.hasError())
        return BackgroundReportPlan<T>::shown(state::AsyncValue<T>::error(input.error()));
    // Without data there are two cases: an input being made again over an older value gives a
    // waiting plan, and one that has had no value yet gives a loading plan.
    if (!input.isData())
        return input.hasValue() ? BackgroundReportPlan<T>::waiting()
                                : BackgroundReportPlan<T>::shown(state::AsyncValue<T>::loading());
    // No plan means the input is data, which is what lets callers dereference its value() without
    // another test.
    return std::nullopt;
}

// The window's units sold by the keys' numbering, made again on the thread pool whenever
// either changes.
template <typename Window>
std::unique_ptr<VariantSalesNotifier> variantSalesOver(state::Ref& owner,
    const state::NotifierProvider<ReportCatalogueNotifier>& keysProvider, const Window& windowProvider, const QString& name)
{
    // Both providers are held by reference, as in reportCatalogueOver, and must outlive the
    // notifier.
    return std::make_unique<VariantSalesNotifier>(
        name,
        [&keysProvider, &windowProvider](state::Ref& ref) {
            using Numbered = std::shared_ptr<const NumberedFigures<VariantSales>>;
            using Plan = BackgroundReportPlan<Numbered>;
            // The inner watch picks which sales provider the outer one follows: a window going
            // from 180 to 90 moves this build from overstockSalesProvider(180) to
            // overstockSalesProvider(90).
            const state::AsyncValue<SoldUnits> sold = ref.watch(overstockSalesProvider(ref.watch(windowProvider)));
            // Stricter than whileInputLoads: units sold that are loading show as loading even when
            // an older value is there.
            if (sold.isLoading())
                return Plan::shown(state::AsyncValue<Numbered>::loading());
            if (sold.hasError())
                return Plan::shown(state::AsyncValue<Numbered>::error(sold.error()));
            const auto keys = ref.watch(keysProvider);
            if (auto plan = whileInputLoads<Numbered>(keys))
                return std::move(*plan);
            // The lambda holds its own share of the keys, so they stay alive on the pool even if
            // the provider moves on to newer ones meanwhile.
            return Plan::built([keys = *keys.value(), sold = sold.valueOr({})]() -> Numbered {
                // The keys are stored beside the figures made from them, which is what
                // whileFiguresLoad compares later.
                return std::make_shared<const NumberedFigures<VariantSales>>(keys, variantSalesOf(*keys, sold));
            });
        },
        owner.read(valueReleaserProvider));
}

// The supplier offers by the keys' numbering, as above.
std::unique_ptr<VariantOffersNotifier> variantOffersOver(
    state::Ref& owner, const state::NotifierProvider<ReportCatalogueNotifier>& keysProvider, const QString& name)
{
    return std::make_unique<VariantOffersNotifier>(
        name,
        [&keysProvider](state::Ref& ref) {
            using Numbered = std::shared_ptr<const NumberedFigures<VariantOffers>>;
            using Plan = BackgroundReportPlan<Numbered>;
            const auto keys = ref.watch(keysProvider);
            if (auto plan = whileInputLoads<Numbered>(keys))
                return std::move(*plan);
            // The offers are watched only once the keys are ready; from then on a change in either
            // makes the figures again.
            return Plan::built([keys = *keys.value(), offers = ref.watch(restockOffersProvider)]() -> Numbered {
                return std::make_shared<const NumberedFigures<VariantOffers>>(keys, variantOffersOf(*keys, offers));
            });
        },
        owner.read(valueReleaserProvider));
}

// What a report's build does until its sales and offers are ready and made by the same
// keys (one may be made again for new keys while the other still holds the old): the plan
// to return, none once they are.
template <typename T>
std::optional<BackgroundReportPlan<T>> whileFiguresLoad(
    const state::AsyncValue<std::shared_ptr<const NumberedFigures<VariantSales>>>& sales,
    const state::AsyncValue<std::shared_ptr<const NumberedFigures<VariantOffers>>>& offers)
{
    // Sales are tested before offers, so when both have failed the sales error is the one shown.
    if (auto plan = whileInputLoads<T>(sales))
        return plan;
    if (auto plan = whileInputLoads<T>(offers))
        return plan;
    // This compares the pointers, not the contents. If sales were made by new keys K2 while offers
    // still hold K1, the report waits; when the offers come out with K2 too, the watch on them
    // runs the build again and it passes.
    if ((*sales.value())->keys != (*offers.value())->keys)
        return BackgroundReportPlan<T>::waiting();
    return std::nullopt;
}

} // namespace

const state::NotifierProvider<ReportCatalogueNotifier> overstockCatalogueProvider(
    QStringLiteral("overstockCatalogueProvider"), [](state::Ref& owner) {
        return reportCatalogueOver(owner, allProductsCachedProvider, QStringLiteral("overstock catalogue keys"));
    });

const state::NotifierProvider<ReportCatalogueNotifier> missingCostCatalogueProvider(
    QStringLiteral("missingCostCatalogueProvider"), [](state::Ref& owner) {
        // These keys number a different catalogue from the overstock ones, so figures made for one
        // report cannot serve the other.
        return reportCatalogueOver(owner, allProductsUnfilteredProvider, QStringLiteral("missing-cost catalogue keys"));
    });

const state::NotifierProvider<VariantSalesNotifier> overstockVariantSalesProvider(
    QStringLiteral("overstockVariantSalesProvider"), [](state::Ref& owner) {
        return variantSalesOver(owner, overstockCatalogueProvider, overstockWindowProvider,
            QStringLiteral("overstock sales by variant"));
    });

const state::NotifierProvider<VariantOffersNotifier> overstockVariantOffersProvider(
    QStringLiteral("overstockVariantOffersProvider"), [](state::Ref& owner) {
        // Must use the same keys provider as overstockVariantSalesProvider; with another, the
        // pointer test in whileFiguresLoad would not match and the report would keep waiting.
        return variantOffersOver(owner, overstockCatalogueProvider, QStringLiteral("overstock offers by variant"));
    });

const state::NotifierProvider<OverstockReportNotifier> overstockReportProvider(
    QStringLiteral("overstockReportProvider"), [](state::Ref& owner) {
        return std::make_unique<OverstockReportNotifier>(
            QStringLiteral("overstock report build"), [](state::Ref& ref) {
                using Plan = BackgroundReportPlan<QList<OverstockItem>>;
                // The window matters twice: the units sold are counted over it, and
                // buildOverstockItems takes it as well.
                const int window = ref.watch(overstockWindowProvider);
                const auto sales = ref.watch(overstockVariantSalesProvider);
                const auto offers = ref.watch(overstockVariantOffersProvider);
                if (auto plan = whileFiguresLoad<QList<OverstockItem>>(sales, offers))
                    return std::move(*plan);
                // Read, not watched, so the passing of time does not rebuild the report: one built
                // on 31 March keeps month 3 until an input changes.
                const int month = ref.read(clockProvider)().date().month();
                // Either side's keys would do here, since whileFiguresLoad has just found them to
                // be the same object.
                return Plan::built([sold = *sales.value(), offers = *offers.value(), window, month] {
                    return buildOverstockItems(*sold->keys, sold->figures, offers->figures, window, month);
                });
            },
            owner.read(valueReleaserProvider));
    });

// A plain provider is enough for a window no screen changes; variantSalesOver takes its window
// provider as a template parameter, so it accepts this and a HeldChoice alike.
const state::Provider<int> missingCostWindowProvider(
    QStringLiteral("missingCostWindowProvider"), [](state::Ref&) { return kMissingCostWindow; });

// The starting reasons come from a default MissingCostFilter, so that default is stated in one
// place.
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
    // Each watch is made through the caller's ref, so the provider calling this is built again
    // when one of these choices changes. A field not set here would stay at its default.
    MissingCostFilter filter;
    filter.reasons = ref.watch(missingCostReasonFilterProvider);
    filter.onlyFixable = ref.watch(missingCostOnlyFixableProvider);
    filter.showBar = ref.watch(missingCostShowBarProvider);
    filter.search = ref.watch(missingCostSearchProvider);
    filter.sort = ref.watch(missingCostSortProvider);
    return filter;
}

const state::NotifierProvider<VariantSalesNotifier> missingCostVariantSalesProvider(
    QStringLiteral("missingCostVariantSalesProvider"), [](state::Ref& owner) {
        // With the fixed window this follows overstockSalesProvider(365), the same one the
        // overstock report asks for when its window is 365.
        return variantSalesOver(owner, missingCostCatalogueProvider, missingCostWindowProvider,
            QStringLiteral("missing-cost sales by variant"));
    });

const state::NotifierProvider<VariantOffersNotifier> missingCostVariantOffersProvider(
    QStringLiteral("missingCostVariantOffersProvider"), [](state::Ref& owner) {
        return variantOffersOver(owner, missingCostCatalogueProvider, QStringLiteral("missing-cost offers by variant"));
    });

const state::NotifierProvider<MissingCostReportNotifier> missingCostReportProvider(
    QStringLiteral("missingCostReportProvider"), [](state::Ref& owner) {
        return std::make_unique<MissingCostReportNotifier>(
            QStringLiteral("missing-cost report build"), [](state::Ref& ref) {
                using Plan = BackgroundReportPlan<QList<MissingCostItem>>;
                using Value = state::AsyncValue<QList<MissingCostItem>>;
                const state::AsyncValue<Catalogue> catalogue = ref.watch(productsProvider);
                // Needed because the keys are also made from an empty list while their catalogue
                // has no value, which could pass for a finished report with no lines. A catalogue
                // loading again over an older value goes on.
                if (catalogue.isLoading() && !catalogue.hasValue())
                    return Plan::shown(Value::loading());
                const auto sales = ref.watch(missingCostVariantSalesProvider);
                const auto offers = ref.watch(missingCostVariantOffersProvider);
                if (auto plan = whileFiguresLoad<QList<MissingCostItem>>(sales, offers))
                    return std::move(*plan);
                // The pricing is watched here, so a change in the accounting configuration
                // rebuilds the report as new figures do.
                return Plan::built([sold = *sales.value(), offers = *offers.value(),
                                       pricing = ref.watch(accountingConfigProvider).config.barPricing] {
                    return buildMissingCostReport(pricing, *sold->keys, sold->figures, offers->figures);
                });
            },
            owner.read(valueReleaserProvider));
    });

const state::NotifierProvider<MissingCostReportNotifier> missingCostFilteredProvider(
    QStringLiteral("missingCostFilteredProvider"), [](state::Ref& owner) {
        // Filtering is a stage of its own, so a new search or sort works on the finished list and
        // does not build the report again.
        return std::make_unique<MissingCostReportNotifier>(
            QStringLiteral("missing-cost filter"), [](state::Ref& ref) {
                using Plan = BackgroundReportPlan<QList<MissingCostItem>>;
                using Value = state::AsyncValue<QList<MissingCostItem>>;
                const Value report = ref.watch(missingCostReportProvider);
                const MissingCostFilter filter = missingCostFilterOf(ref);
                if (report.hasError())
                    return Plan::shown(Value::error(report.error()));
                // The same split as in whileInputLoads: a waiting plan while a newer report
                // replaces an older one, loading before the first.
                if (!report.isData())
                    return report.hasValue() ? Plan::waiting() : Plan::shown(Value::loading());
                // The list and the filter are captured by value, so choices changed during the
                // work do not affect this run; they start another.
                return Plan::built([items = *report.value(), filter] { return filterMissingCost(items, filter); });
            },
            owner.read(valueReleaserProvider));
    });

} // namespace ravelin
