// The pricing screen and the shelf-label queue over the generated catalogue (20,000
// products, about 40,000 variants, of which the screen lists the 34,000 or so that the
// device shows: the bar's are left out by its bar filter) and 50,000 supplier catalogue
// rows mapped to its variants, shown at 1280 × 800 offscreen, each figure beside a floor
// measured in the same run, the rounds of each measured in turn with their floor so that
// a busy machine slows both alike:
// (a) a keystroke in the search field, with the rows it keeps, the filters and the page
// it shows (the 300 ms typing pause left out), beside a scan of the listed variants'
// lowered titles for the typed text (goal: at most 3×); the variant → supplier rows index
// is built once per change of the supplier catalogue, not per keystroke; and the longest
// event-loop gap while typing and while the supplier catalogue changes (goal: 50 ms);
// (b) a queue of 5,000 entries reaching the price labels screen's Pending list and the
// badge count beside one plain pass that copies the pending entries and counts them
// (goal: at most 3×);
// (c) activating 2,000 new-product entries: choosing what to activate beside a
// hash-map pass that indexes the products by id and looks each candidate up (goal: at
// most 2×), and the whole operation with its store write beside that pass and the
// same write sent straight to the store.
#include "bench_figures.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/area_registry.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/pricing/price_label_providers.h"
#include "providers/pricing/new_product_activations.h"
#include "providers/pricing/price_labels_notifier.h"
#include "providers/pricing/pricing_logic.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/supplier_offer_counts_provider.h"
#include "screens/pricing/price_label_list_model.h"
#include "screens/pricing/price_labels_screen.h"
#include "screens/pricing/pricing_screen.h"
#include "screens/suppliers/suppliers_area.h"
#include "services/online_store/catalogue_cache.h"
#include "services/online_store/shopify_client.h"
#include "services/suppliers/supplier_catalogue_cache.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "synthetic_supplier_catalogue.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

constexpr int kProducts = 20'000;
constexpr int kSupplierRows = 50'000;
constexpr int kQueue = 5'000;
constexpr int kCandidates = 2'000;
constexpr int kRounds = 5;
const QString kStoreId = QStringLiteral("kestrel_myshopify_com");
const QStringList kQueries{"kestrel", "gin no. 1", "70cl", "harbour rum"};

double median(std::vector<double> samples) { return bench::percentile(std::move(samples), 0.5); }

const char* met(bool yes) { return yes ? "met" : "missed"; }

// The shelf-label queue whose list the bench can also hand over itself, as the store's
// live list would, without the store in the way; the live list still delivers the store's.
class HandedQueue : public PriceLabelsNotifier {
public:
    void hand(QList<PriceLabelChange> queue) { setState(std::move(queue)); }
};

// The generated supplier rows, their mappings moved onto the generated catalogue's variants.
QList<SupplierProduct> mappedSupplierRows(const Catalogue& catalogue)
{
    QList<std::pair<QString, QString>> variants;
    for (const ProductRecord& product : catalogue)
        for (const ProductVariant& variant : product->variants)
            variants.append({product->id, variant.id});
    QList<SupplierProduct> rows = bench::syntheticSupplierCatalogue(kSupplierRows, int(variants.size()));
    const QString prefix = QStringLiteral("gid://shopify/ProductVariant/");
    for (SupplierProduct& row : rows) {
        if (!row.shopifyVariantId)
            continue;
        const qsizetype at = row.shopifyVariantId->mid(prefix.size()).toLongLong() - 5'000'000;
        row.shopifyProductId = variants[at].first;
        row.shopifyVariantId = variants[at].second;
    }
    return rows;
}

// A queue as the store delivers it, newest change first: a tenth new products, a third
// acknowledged, spread over a year. `first` tells two queues apart at their first entry.
QList<PriceLabelChange> labelQueue(const Catalogue& catalogue, int first)
{
    QList<PriceLabelChange> queue;
    const QDateTime start(QDate(2026, 12, 1), QTime(18, 0));
    for (int i = 0; i < kQueue; ++i) {
        const ShopifyProduct& product = *catalogue[i % catalogue.size()];
        const QDateTime at = start.addSecs(-qint64(i + first) * 6271);
        PriceLabelChange change = i % 10 == 3
            ? PriceLabelChange::createForNewProduct(
                  product.title, product.id, product.variants[0].id, QStringLiteral("S1"), QStringLiteral("Ward Wines"), 24.5, at)
            : PriceLabelChange::create(QStringLiteral("S1"), QStringLiteral("Ward Wines"), product.id,
                  product.variants[0].id, product.title, 20 + i % 7, 21.5 + i % 5, PriceUpdateMode::sellAtRrp, at,
                  product.variants[0].title);
        if (i % 3 == 1) {
            change.labelStatus = PriceLabelStatus::acknowledged;
            change.labelAcknowledgedAt = at.addDays(2);
        }
        queue.append(std::move(change));
    }
    return queue;
}

// New-product entries for the first products of the catalogue (a tenth of them drafts).
QList<PriceLabelChange> newProductEntries(const Catalogue& catalogue)
{
    QList<PriceLabelChange> entries;
    const QDateTime at(QDate(2026, 12, 1), QTime(9, 0));
    for (int i = 0; i < kCandidates; ++i) {
        const ShopifyProduct& product = *catalogue[i];
        entries.append(PriceLabelChange::createForNewProduct(product.title, product.id, product.variants[0].id,
            QStringLiteral("S1"), QStringLiteral("Ward Wines"), 19.5, at.addSecs(-i)));
    }
    return entries;
}

qsizetype newProductsIn(const QList<PriceLabelChange>& queue)
{
    return std::count_if(queue.begin(), queue.end(), [](const PriceLabelChange& c) { return c.isNewProduct; });
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    for (const char* name : {"products_cache", "supplier_catalogue", "device_info", "tab_prefs"})
        await(boxes.open(QString::fromLatin1(name)));
    const Catalogue catalogue = bench::syntheticCatalogue(kProducts);
    await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue));
    const QList<SupplierProduct> supplierRows = mappedSupplierRows(catalogue);
    {
        SupplierCatalogueCache cache(boxes.box(QStringLiteral("supplier_catalogue")));
        await(cache.read(kStoreId));
        await(cache.write(kStoreId, supplierRows), 120'000);
    }

    auto registry = std::make_shared<AreaRegistry>();
    registerPricingLogic(*registry);
    registerSuppliersArea(*registry);
    const auto store = std::make_shared<platform::LocalDocumentStore>(home.filePath(QStringLiteral("store.sqlite")));
    state::ProviderContainer container({
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(storeIdProvider, kStoreId),
        state::overrideWithValue(listenerStoreIdProvider, kStoreId),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, store),
        state::overrideWithValue(
            preferencesProvider, std::make_shared<platform::Preferences>(home.filePath(QStringLiteral("prefs.ini")))),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
            secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
        state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>()),
        state::overrideWithValue<std::shared_ptr<const AreaRegistry>>(areaRegistryProvider, registry),
        state::overrideProvider(priceLabelsProvider,
            std::function<std::unique_ptr<PriceLabelsNotifier>(state::Ref&)>(
                [](state::Ref&) { return std::make_unique<HandedQueue>(); })),
    });
    SupplierCatalogueNotifier& suppliers = container.notifier(supplierCatalogueProvider);
    if (!processUntil([&] { return container.read(productsProvider).valueOrNull() != nullptr
                               && suppliers.state().size() == kSupplierRows; }, 120'000)) {
        std::printf("the catalogues did not load\n");
        return 1;
    }
    int offerIndexBuilds = 0;
    const state::Subscription offerIndex = container.listen(
        supplierOfferCountsProvider,
        [&](const auto&, const auto& counts) { offerIndexBuilds += counts.isLoading() ? 0 : 1; }, false);

    QWidget window;
    window.resize(1280, 800);
    auto* screen = new pricing::PricingScreen(container, &window);
    screen->setGeometry(0, 0, 1280, 800);
    window.show();
    // The screen lists every variant of the catalogue the device shows: the bar's products
    // are left out by the device's bar filter, and every generated price is a number.
    const Catalogue shown = *container.read(productsProvider).valueOrNull();
    qsizetype variants = 0;
    for (const ProductRecord& product : shown)
        variants += product->variants.size();
    if (!processUntil([&] { return screen->filtered().size() == variants; }, 60'000)) {
        std::printf("the pricing screen did not list every variant shown (%lld of %lld)\n",
            static_cast<long long>(screen->filtered().size()), static_cast<long long>(variants));
        return 1;
    }
    std::printf("pricing screen, %lld variants of %lld products shown (of %d), %d supplier rows, a queue of %d labels\n",
        static_cast<long long>(variants), static_cast<long long>(shown.size()), kProducts, kSupplierRows, kQueue);

    // (a) Typing. The search waits for a pause in typing; here it runs at the next turn
    // of the loop, so that each keystroke is timed with the work it sets off.
    QTimer* searchPause = nullptr;
    for (QTimer* timer : screen->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (timer->isSingleShot() && timer->interval() == pricing::PricingScreen::kSearchDelayMs)
            searchPause = timer;
    if (!searchPause) {
        std::printf("the screen has no search pause\n");
        return 1;
    }
    searchPause->setInterval(0);
    std::vector<QString> lowered;
    lowered.reserve(size_t(variants));
    for (const ProductRecord& product : shown)
        for (qsizetype v = 0; v < product->variants.size(); ++v)
            lowered.push_back(product->title.toLower());
    // The offer counts are made on the thread pool; typing starts once the screen has them.
    if (!processUntil([&] { return offerIndexBuilds > 0; }, 60'000)) {
        std::printf("the supplier offer counts were not made\n");
        return 1;
    }
    test::processFor(200);
    const int buildsBefore = offerIndexBuilds;
    std::vector<double> scans;
    std::vector<double> keystrokes;
    double typingGap = 0;
    qsizetype seen = 0;
    int keys = 0;
    QLineEdit* field = screen->searchField();
    field->setFocus();
    for (int round = 0; round < kRounds; ++round) {
        for (const QString& query : kQueries) {
            QString typed;
            for (const QChar ch : query) {
                typed.append(ch);
                qsizetype found = 0;
                scans.push_back(bench::timedMs([&] {
                    for (const QString& title : lowered)
                        found += title.contains(typed) ? 1 : 0;
                }));
                test::EventLoopGaps gaps;
                gaps.start();
                keystrokes.push_back(bench::timedMs([&] {
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(field, &down);
                    while (searchPause->isActive())
                        QCoreApplication::processEvents();
                    QCoreApplication::processEvents();
                }));
                test::processFor(30);
                gaps.stop();
                typingGap = std::max(typingGap, gaps.longestMs());
                seen += found + screen->filtered().size();
                ++keys;
            }
            field->clear();
            test::processFor(30);
        }
    }
    const int buildsWhileTyping = offerIndexBuilds - buildsBefore;
    // One supplier row loses its mapping: the index is built again, once.
    test::EventLoopGaps changing;
    changing.start();
    suppliers.clearMapping(supplierRows[7].id);
    processUntil([&] { return offerIndexBuilds > buildsBefore + buildsWhileTyping; }, 10'000);
    test::processFor(300);
    changing.stop();
    const double scan = median(scans);
    const double key = median(keystrokes);
    std::printf("(a) keystroke %.2f ms beside the lowered-title scan %.2f ms: %.2fx (goal at most 3x: %s)\n", key, scan,
        key / std::max(scan, 0.001), met(key <= 3 * scan));
    std::printf("    supplier offer index built %d times over %d keystrokes, %d times for one changed row\n",
        buildsWhileTyping, keys, offerIndexBuilds - buildsBefore - buildsWhileTyping);
    std::printf("    longest event-loop gap: typing %.1f ms, the supplier row's change %.1f ms (goal at most 50 ms: %s)\n",
        typingGap, changing.longestMs(), met(std::max(typingGap, changing.longestMs()) <= 50));
    delete screen;

    // (b) The queue to the Pending list and the badge. The holder's live list delivers
    // the store's queue once it has read it, which would replace a queue handed before;
    // so one entry is written first and the queue is handed once the store has brought it.
    auto& queueHolder = static_cast<HandedQueue&>(container.notifier(priceLabelsProvider));
    await(queueHolder.createFromRrpUpdates({PriceLabelChange::create(QStringLiteral("S1"), QStringLiteral("Ward Wines"),
              catalogue[0]->id, catalogue[0]->variants[0].id, catalogue[0]->title, 20, 21.5, PriceUpdateMode::sellAtRrp,
              QDateTime(QDate(2026, 12, 1), QTime(8, 0)), catalogue[0]->variants[0].title)}),
        60'000);
    if (!processUntil([&] { return queueHolder.state().size() == 1; }, 60'000)) {
        std::printf("the store's queue did not arrive\n");
        return 1;
    }
    int badge = -1;
    const state::Subscription badgeWatch = container.listen(
        pendingPriceLabelCountProvider, [&](const auto&, const auto& count) { badge = count; }, true);
    auto* labels = new pricing::PriceLabelsScreen(container, &window);
    labels->setGeometry(0, 0, 1280, 800);
    labels->show();
    processUntil([&] { return labels->isVisible(); });
    const QList<PriceLabelChange> queues[] = {labelQueue(catalogue, 0), labelQueue(catalogue, 1)};
    const auto pendingOf = [](const QList<PriceLabelChange>& queue) {
        return int(std::count_if(queue.begin(), queue.end(),
            [](const PriceLabelChange& c) { return c.labelStatus == PriceLabelStatus::pending; }));
    };
    std::vector<double> passes;
    std::vector<double> deliveries;
    double queueGap = 0;
    for (int round = 0; round < 2 * kRounds; ++round) {
        const QList<PriceLabelChange>& queue = queues[round % 2];
        passes.push_back(bench::timedMs([&] {
            QList<PriceLabelChange> pending;
            for (const PriceLabelChange& change : queue) {
                if (change.labelStatus != PriceLabelStatus::acknowledged)
                    pending.append(change);
            }
            seen += pending.size();
        }));
        test::EventLoopGaps gaps;
        gaps.start();
        deliveries.push_back(bench::timedMs([&] {
            queueHolder.hand(queue);
            QCoreApplication::processEvents();
        }));
        test::processFor(20);
        gaps.stop();
        queueGap = std::max(queueGap, gaps.longestMs());
        if (badge != pendingOf(queue) || labels->pendingModel()->entries().size() != pendingOf(queue)) {
            std::printf("the Pending list or the badge does not show the queue\n");
            return 1;
        }
    }
    const double pass = median(passes);
    const double delivery = median(deliveries);
    std::printf("(b) %d entries to the Pending list and the badge (%d) %.2f ms beside a plain pass %.2f ms: %.2fx "
                "(goal at most 3x: %s); longest event-loop gap %.1f ms\n",
        kQueue, badge, delivery, pass, delivery / std::max(pass, 0.001), met(delivery <= 3 * pass), queueGap);
    delete labels;

    // (c) Activating the new products of a full download.
    PriceLabelsNotifier& queue = container.notifier(priceLabelsProvider);
    const auto repository = container.read(priceLabelRepositoryProvider);
    const QList<PriceLabelChange> fresh = newProductEntries(catalogue);
    const auto queueFresh = [&] {
        await(queue.createFromRrpUpdates(fresh), 120'000);
        return processUntil([&] { return newProductsIn(queue.state()) == kCandidates; }, 60'000);
    };
    std::vector<double> hashPasses;
    std::vector<double> choices;
    std::vector<double> wholes;
    std::vector<double> straight;
    int activated = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (!queueFresh()) {
            std::printf("the new-product entries did not arrive\n");
            return 1;
        }
        const QList<PriceLabelChange> held = queue.state();
        double hashPass = bench::timedMs([&] {
            QHash<QString, const ShopifyProduct*> byId;
            byId.reserve(catalogue.size());
            for (const ProductRecord& product : catalogue)
                byId.insert(product->id, product.get());
            for (const PriceLabelChange& change : held)
                seen += byId.value(change.shopifyProductId) != nullptr ? 1 : 0;
        });
        hashPasses.push_back(hashPass);
        QList<FirestorePriceLabelRepository::Activation> chosen;
        choices.push_back(bench::timedMs([&] { chosen = newProductActivations(held, catalogue); }));
        straight.push_back(hashPass + bench::timedMs([&] { await(repository->batchActivate(chosen), 120'000); }));
        if (!queueFresh()) {
            std::printf("the new-product entries did not arrive again\n");
            return 1;
        }
        wholes.push_back(bench::timedMs([&] { activated = await(queue.activateNewProductLabels(catalogue), 120'000); }));
    }
    const double hashPass = median(hashPasses);
    const double choice = median(choices);
    const double whole = median(wholes);
    const double direct = median(straight);
    std::printf("(c) %d candidates (%d activated): choosing %.2f ms beside a hash-map pass %.2f ms: %.2fx (goal at most "
                "2x: %s); with the store write %.1f ms beside the pass and the same write sent straight %.1f ms: %.2fx\n",
        kCandidates, activated, choice, hashPass, choice / std::max(hashPass, 0.001), met(choice <= 2 * hashPass), whole,
        direct, whole / std::max(direct, 0.001));
    std::printf("[%lld]\n", static_cast<long long>(seen % 10));
    return 0;
}
