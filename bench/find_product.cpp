// Find Product over the generated catalogue (20,000 products, about 40,000 variants),
// each figure beside a floor measured in the same run, round by round:
// (a) an exact-code look-up (a scanned barcode) beside a plain hash-map look-up of the
// lowered code (goal: at most 3×);
// (b) a term search beside a scan of the products' lowered titles for the term (goal:
// at most 3×);
// (c) the product detail view drawn again after a local stock patch, beside its first
// build (goal: at most 1.5×), with the catalogue's preparation for look-ups once.
#include "bench_device.h"
#include "bench_figures.h"
#include "platform/box_store.h"
#include "providers/accounts/staff_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "screens/find_product/product_detail_view.h"
#include "services/online_store/catalogue_cache.h"
#include "state/provider_container.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "utils/lookup/find_product_lookup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

constexpr int kFindProducts = 20'000;
constexpr int kFindRounds = 11;
const QStringList kFindTerms{"kestrel", "70cl", "harbour rum", "sku1234", "no such bottle"};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    for (const char* name : {"products_cache", "device_info", "tab_prefs"})
        await(boxes.open(QString::fromLatin1(name)));
    const Catalogue catalogue = bench::syntheticCatalogue(kFindProducts);
    await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue));
    qsizetype variants = 0;
    for (const ProductRecord& product : catalogue)
        variants += product->variants.size();
    std::printf("find product, %lld products with %lld variants\n", static_cast<long long>(catalogue.size()),
        static_cast<long long>(variants));

    std::shared_ptr<const lookup::FindProductIndex> index;
    const double prepared
        = bench::timedMs([&] { index = std::make_shared<const lookup::FindProductIndex>(catalogue); });
    std::printf("the catalogue prepared for look-ups once per change: %.1f ms\n", prepared);

    // The floors: a hash of the lowered codes, and the lowered titles.
    QHash<QString, const ProductVariant*> byCode;
    std::vector<QString> codes;
    std::vector<QString> loweredTitles;
    qsizetype counted = 0;
    for (const ProductRecord& product : catalogue) {
        loweredTitles.push_back(product->title.toLower());
        for (const ProductVariant& variant : product->variants) {
            const QString code = variant.barcode.value_or(QString()).trimmed().toLower();
            if (!byCode.contains(code))
                byCode.insert(code, &variant);
            // Every twentieth code, spread over the catalogue.
            if (++counted % 20 == 0)
                codes.push_back(variant.barcode.value_or(QString()));
        }
    }
    std::vector<double> exact, hashed, terms, scans;
    qsizetype seen = 0;
    for (int round = 0; round < kFindRounds; ++round) {
        exact.push_back(bench::timedMs([&] {
            for (const QString& code : codes)
                seen += index->lookUp(code)->match ? 1 : 0;
        }));
        hashed.push_back(bench::timedMs([&] {
            for (const QString& code : codes)
                seen += byCode.value(code.trimmed().toLower()) ? 1 : 0;
        }));
        for (const QString& term : kFindTerms) {
            terms.push_back(bench::timedMs([&] { seen += index->searchTerm(term).size(); }));
            scans.push_back(bench::timedMs([&] {
                for (const QString& title : loweredTitles)
                    seen += title.contains(term) ? 1 : 0;
            }));
        }
    }
    std::printf("(a) %zu look-ups a round\n", codes.size());
    bench::reportRatio("(a) exact-code look-ups", exact, hashed, 3);
    bench::reportRatio("(b) term search", terms, scans, 3);

    // (c) The detail view, first drawn and then drawn again after a stock patch.
    std::vector<state::ProviderOverride> overrides = bench::signedInDevice(home, boxes, QStringLiteral("kestrel"));
    overrides.push_back(state::overrideWithValue(
        currentPermissionsProvider, QSet<QString>{QStringLiteral("pricing"), QStringLiteral("inventory"), QStringLiteral("maxRestock")}));
    // No pictures are fetched: the view's own drawing is what is timed.
    overrides.push_back(state::overrideWithValue(networkAccessProvider, static_cast<QNetworkAccessManager*>(nullptr)));
    state::ProviderContainer container(std::move(overrides));
    if (!processUntil([&] {
            const auto all = container.read(allProductsUnfilteredProvider);
            return all.valueOrNull() && all.valueOrNull()->size() == catalogue.size();
        },
            120'000)) {
        std::printf("the catalogue did not load\n");
        return 1;
    }
    container.read(productsProvider);
    processUntil([&] { return container.read(productsProvider).valueOrNull() != nullptr; }, 120'000);
    const ProductRecord shown = catalogue[catalogue.size() / 2];
    const InventoryLevel level = shown->variants.first().inventoryLevels.value(0);
    const QList<ShopifyLocation> locations{{level.locationId, level.locationName, true}};
    std::vector<double> firsts, again;
    QElapsedTimer rebuild;
    // Listeners run in the order they were added: one before the view's starts the
    // clock, one after it stops it, so only the view's own redraw is timed.
    state::Subscription before = container.listen(allProductsUnfilteredProvider, [&](const auto&, const auto&) {
        rebuild.start();
    });
    QWidget window;
    window.resize(600, 900);
    window.show();
    for (int round = 0; round < kFindRounds; ++round) {
        lookup::ProductDetailView* view = nullptr;
        firsts.push_back(bench::timedMs([&] {
            view = new lookup::ProductDetailView(container, lookup::ProductMatch{shown, 0}, locations, &window);
            view->show();
        }));
        double redrawn = -1;
        state::Subscription after = container.listen(allProductsUnfilteredProvider, [&](const auto&, const auto&) {
            redrawn = bench::msSince(rebuild);
        });
        const int builds = view->builds();
        container.notifier(productsProvider)
            .updateStockLocally(shown->variants.first().inventoryItemId, level.locationId, 100 + round);
        if (!processUntil([&] { return view->builds() > builds && redrawn >= 0; }, 10'000)) {
            std::printf("the view was not drawn again after the patch\n");
            return 1;
        }
        again.push_back(redrawn);
        delete view;
    }
    bench::reportRatio("(c) detail view after a local patch", again, firsts, 1.5);
    bench::keep(seen);
    return 0;
}
