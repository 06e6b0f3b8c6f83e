// The supplier catalogue tab's figures for one supplier of 50,000 rows over a shop of
// about 40,000 variants (20,000 products), shown at 1280 × 800 offscreen, each beside
// a floor measured in the same run:
// (a) a search keystroke of the catalogue tab (its filter over the rows' index, made
// once per change of the rows, and the list's entries) beside one plain scan of the
// same rows' names and codes, lowered beforehand, for the typed text (goal: at most 3×);
// (b) a keystroke of the mapping sheet (its search over the variant index, the list
// reset and drawn) beside one plain scan of the index's lowered SKU, barcode, title and
// variant title for the typed text (goal: at most 2×);
// (c) the supplier's suggestions worked out in the background through the suggestions
// notifier for every row of a supplier none of whose rows is mapped yet, with the tab
// shown over them relisting as they come, and the longest time the UI thread's event
// loop went without turning from the first batch to the last (goal: at most 50 ms) and
// the total time from the tab's opening, beside one plain pass of the matcher over the
// same rows on one thread; at a quarter of the rows and products and at the full size,
// with the growth of both times (goal: at most 4.5×) and the full size's plain pass
// (goal: at most 480 ms).
// Keystrokes are several queries typed one character at a time, each measured in turn
// with its floor so that a busy machine slows both alike; medians of the keystrokes.
// One run; the figures are reported, never judged.
#include "bench_figures.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/supplier_suggestions_provider.h"
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "screens/suppliers/catalogue_tab.h"
#include "screens/suppliers/mapping_sheet.h"
#include "services/online_store/shopify_client.h"
#include "services/suppliers/supplier_catalogue_cache.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "synthetic_supplier_catalogue.h"
#include "utils/suppliers/catalogue_tab_rows.h"
#include "utils/suppliers/product_matcher.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;
using suppliers::MappingSheet;

namespace {

constexpr int kRows = 50'000;
constexpr int kProducts = 20'000;
constexpr int kRounds = 3;
const QString kStoreId = QStringLiteral("bench_store");
const QString kSupplier = QStringLiteral("S0");
// What staff type into the sheet's search: names, a SKU, a size, a barcode.
// What staff type into the tab's search: names, a code, a style.
const QStringList kTabQueries{"kestrel", "glen avon 12", "s0-0012", "london dry gin", "old"};
const QStringList kSheetQueries{"kestrel", "rum no. 1", "sku1234", "harbour gin", "70cl", "5060000"};

const char* met(bool yes) { return yes ? "met" : "missed"; }


// One key pressed in the field and the loop turned until the screen is drawn again.
double keystroke(QLineEdit* field, QChar ch)
{
    return bench::timedMs([&] {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &down);
        QCoreApplication::processEvents();
    });
}

struct Typing {
    double keystroke = 0;
    double floor = 0;
    double longestGap = 0;
};

// Types each query into the field one character at a time, timing each keystroke
// beside the floor for the text typed so far.
template <typename Floor>
Typing typeQueries(QLineEdit* field, const QStringList& queries, Floor floor)
{
    std::vector<double> keys;
    std::vector<double> floors;
    double longest = 0;
    field->setFocus();
    for (int round = 0; round < kRounds; ++round) {
        for (const QString& query : queries) {
            QString typed;
            for (const QChar ch : query) {
                typed.append(ch);
                floors.push_back(bench::timedMs([&] { floor(typed.trimmed().toLower()); }));
                test::EventLoopGaps gaps;
                gaps.start();
                keys.push_back(keystroke(field, ch));
                test::processFor(20);
                gaps.stop();
                longest = std::max(longest, gaps.longestMs());
            }
            field->clear();
            test::processFor(20);
        }
    }
    return {bench::percentile(keys, 0.5), bench::percentile(floors, 0.5), longest};
}

struct SuggestionsRun {
    bool ran = false;
    double totalMs = 0;
    double plainMs = 0;
};

// (c) Suggestions for a supplier none of whose rows is mapped yet, on a device that
// starts from its cache (kept in `dir`), the tab shown over them.
SuggestionsRun suggestionsOf(const Catalogue& shop, const QList<SupplierProduct>& rows, const QString& dir)
{
    QList<SupplierProduct> unmappedRows = rows;
    for (SupplierProduct& row : unmappedRows) {
        row.shopifyProductId.reset();
        row.shopifyVariantId.reset();
    }
    platform::BoxStore boxes;
    QDir().mkpath(dir);
    boxes.init(dir);
    for (const char* name : {"supplier_catalogue", "suggestion_cache", "products_cache"})
        test::await(boxes.open(QString::fromLatin1(name)));
    {
        SupplierCatalogueCache cache(boxes.box(QStringLiteral("supplier_catalogue")));
        test::await(cache.read(kStoreId));
        test::await(cache.write(kStoreId, unmappedRows), 120'000);
    }
    state::ProviderContainer container({
        state::overrideWithValue(preferencesProvider, std::make_shared<platform::Preferences>(QDir(dir).filePath("prefs.ini"))),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
            secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider,
            std::make_shared<platform::LocalDocumentStore>(QDir(dir).filePath("store.sqlite"))),
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(storeIdProvider, kStoreId),
        state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>()),
        state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(shop)),
        // Signed out: the supplier list, and so the vendor hints, stay empty.
        state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
            std::make_shared<platform::EmbeddedAuthService>(QDir(dir).filePath("accounts.sqlite"), "bench")),
    });
    const state::Subscription catalogue
        = container.listen(supplierCatalogueProvider, [](const auto&, const auto&) {});
    const state::Subscription parsed
        = container.listen(parsedShopifyVariantsProvider, [](const auto&, const auto&) {});
    const state::Subscription vocabulary = container.listen(mappingConfigProvider, [](const auto&, const auto&) {});
    if (!test::processUntil(
            [&] {
                return container.read(supplierCatalogueProvider).size() == rows.size()
                    && container.read(parsedShopifyVariantsProvider).valueOr(nullptr) != nullptr;
            },
            120'000)) {
        std::printf("the catalogue or the shop variants did not load\n");
        return {};
    }
    qsizetype wanted = 0;
    for (const SupplierProduct& row : unmappedRows)
        wanted += row.notStocked ? 0 : 1;

    // The tab shown over the supplier starts the suggestions and relists as they come;
    // the gaps are watched from the first batch on, the tab's first drawing of its
    // rows and the work out of which rows to match having gone before.
    test::EventLoopGaps gaps;
    bool started = false;
    const state::Subscription matching
        = container.listen(suggestionsMatchingProvider(kSupplier), [&](const auto&, bool now) {
              if (now && !started)
                  gaps.start();
              started = started || now;
          });
    QElapsedTimer total;
    total.start();
    navigation::Router router{std::make_shared<navigation::RouteTable>()};
    QWidget tabWindow;
    tabWindow.resize(1280, 800);
    auto* tab = new suppliers::CatalogueTab(container, router, kSupplier, &tabWindow);
    tab->resize(1280, 800);
    tabWindow.show();
    const bool finished = test::processUntil(
        [&] { return started && !container.read(suggestionsMatchingProvider(kSupplier)); }, 600'000);
    const double totalMs = bench::msSince(total);
    gaps.stop();
    const qsizetype suggested = container.read(supplierSuggestionsProvider(kSupplier)).size();

    const std::shared_ptr<const ParsedShopifyVariants> variants = container.read(parsedShopifyVariantsProvider).valueOr(nullptr);
    const MappingConfig config = container.read(mappingConfigProvider);
    qsizetype plainFound = 0;
    const double plainMs = bench::timedMs([&] {
        ProductMatcher matcher(*variants, config);
        for (const SupplierProduct& row : unmappedRows) {
            if (!row.notStocked)
                plainFound += matcher.best(row, {}) ? 1 : 0;
        }
    });
    std::printf("(c) %lld rows over %lld variants: suggestions for %lld rows (%lld found%s) in the background in %.0f ms, beside the matcher over "
                "them on one thread %.0f ms (%lld found): longest UI-thread gap %.1f ms (goal ≤ 50 ms: %s)\n",
        static_cast<long long>(rows.size()), static_cast<long long>(variants->variants().size()),
        static_cast<long long>(wanted), static_cast<long long>(suggested),
        started && finished ? "" : ", did not run to its end", totalMs, plainMs, static_cast<long long>(plainFound),
        gaps.longestMs(), met(started && finished && gaps.longestMs() <= 50));
    return {started && finished, totalMs, plainMs};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    const Catalogue shop = bench::syntheticCatalogue(kProducts);
    const QList<SupplierProduct> rows = bench::syntheticSupplierRowsOver(shop, kSupplier, kRows, 1);
    qsizetype variantCount = 0;
    for (const ProductRecord& product : shop)
        variantCount += product->variants.size();
    std::printf("catalogue tab: one supplier of %d rows over %lld shop variants\n", kRows,
        static_cast<long long>(variantCount));

    qsizetype seen = 0;

    // (a) The tab's search over the supplier's rows.
    {
        const CatalogueRowIndex index(rows, kSupplier);
        std::vector<QString> names;
        std::vector<QString> codes;
        for (const SupplierProduct& row : index.rows()) {
            names.push_back(row.supplierName.toLower());
            codes.push_back(row.supplierCode.value_or(QString()).toLower());
        }
        const QHash<QString, ProductMatch> suggestions;
        std::vector<double> keys;
        std::vector<double> floors;
        for (int round = 0; round < kRounds; ++round) {
            for (const QString& query : kTabQueries) {
                QString typed;
                for (const QChar ch : query) {
                    typed.append(ch);
                    const QString lowered = typed.trimmed().toLower();
                    floors.push_back(bench::timedMs([&] {
                        for (size_t i = 0; i < names.size(); ++i)
                            seen += names[i].contains(lowered) || codes[i].contains(lowered);
                    }));
                    keys.push_back(bench::timedMs([&] {
                        const CatalogueFilter filter{typed};
                        seen += catalogueListEntries(filterCatalogueRows(index, filter, suggestions), false).size();
                    }));
                }
            }
        }
        const double key = bench::percentile(keys, 0.5);
        const double floor = bench::percentile(floors, 0.5);
        std::printf("(a) catalogue tab keystroke %.2f ms beside a scan of the lowered names %.2f ms: %.2f× "
                    "(goal ≤ 3×: %s)\n",
            key, floor, key / std::max(floor, 1e-3), met(key <= 3 * floor));
    }

    QWidget window;
    window.resize(1280, 800);
    window.show();

    // (b) The mapping sheet of an unmapped row.
    {
        const auto unmapped
            = std::find_if(rows.cbegin(), rows.cend(), [](const SupplierProduct& row) { return !row.shopifyProductId; });
        MappingSheet::Config config{*unmapped, {}, [](ProductMatch, QWidget*) -> QCoro::Task<bool> { co_return false; },
            {}, {}, {}, shop};
        MappingSheet sheet(std::move(config), &window);
        sheet.show();
        if (!test::processUntil([&] { return sheet.searchIndex() != nullptr; }, 60'000)) {
            std::printf("the mapping sheet's search index was not built\n");
            return 1;
        }
        test::processFor(50);
        const QList<SearchEntry>& index = sheet.searchIndex()->entries();
        const Typing typing = typeQueries(sheet.searchField(), kSheetQueries, [&](const QString& query) {
            for (const SearchEntry& entry : index) {
                seen += entry.sku.contains(query) || entry.barcode.contains(query) || entry.title.contains(query)
                    || entry.variantTitle.contains(query);
            }
        });
        std::printf("(b) mapping sheet keystroke %.2f ms beside a scan of its index %.2f ms: %.2f× (goal ≤ 2×: %s); "
                    "longest gap while typing %.1f ms\n",
            typing.keystroke, typing.floor, typing.keystroke / std::max(typing.floor, 1e-3),
            met(typing.keystroke <= 2 * typing.floor), typing.longestGap);
    }

    // (c) At a quarter of the size and at the full size.
    const Catalogue smallShop = bench::syntheticCatalogue(kProducts / 4);
    const SuggestionsRun small
        = suggestionsOf(smallShop, bench::syntheticSupplierRowsOver(smallShop, kSupplier, kRows / 4, 1), home.filePath("small"));
    const SuggestionsRun full = suggestionsOf(shop, rows, home.filePath("full"));
    if (!small.ran || !full.ran)
        return 1;
    const double growth = full.totalMs / std::max(small.totalMs, 1e-3);
    const double plainGrowth = full.plainMs / std::max(small.plainMs, 1e-3);
    std::printf("(c) growth for 4× rows and variants: in the background %.2f×, the matcher on one thread %.2f× (goal ≤ 4.5×: "
                "%s); the full run of the matcher on one thread %.0f ms (goal ≤ 480 ms: %s)\n",
        growth, plainGrowth, met(growth <= 4.5 && plainGrowth <= 4.5), full.plainMs, met(full.plainMs <= 480));
    std::printf("[%lld]\n", static_cast<long long>(seen % 10));
    return 0;
}
