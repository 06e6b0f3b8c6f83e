// The restock screens over the generated catalogue (20,000 products, about 40,000
// variants), shown at 1280 × 800 offscreen. The restock screen holds a list of 5,000
// lines in its three sections: a size filter, a sort and a tick (each the screen's work
// and redraw) beside one plain pass over the lines that reads each line's lowered title
// and quantities (goal: at most 3×). The maximum-stock editor holds every product the
// catalogue shows (the bar's are left out by the device's bar filter): each
// keystroke of several queries typed one character at a time beside a plain scan of the
// pre-lowered titles for the typed text (goal: at most 4×). Medians of the rounds, each
// measured in turn with its floor, so that a busy machine slows both alike; and the
// longest event-loop gap while scrolling, ticking and typing (goal: at most 50 ms).
// Whether the autosave the ticks start reached the store is told too, read back whole
// through a store instance of its own.
#include "bench_figures.h"
#include "models/online_store/shopify_location.h"
#include "models/stock/restock_session.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "platform/preferences.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/stock/restock_suggestions_provider.h"
#include "providers/store_id_provider.h"
#include "providers/stock/transfer_provider.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "screens/restock/restock_screen.h"
#include "screens/restock/restock_session_keeper.h"
#include "screens/restock/set_max_restock_screen.h"
#include "screens/restock/suggestion_list.h"
#include "services/online_store/catalogue_cache.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "utils/stock/restock_suggestions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;
using restock::SuggestedItem;

namespace {

constexpr int kProducts = 20'000;
constexpr int kLines = 5'000;
constexpr int kRounds = 15;
const QStringList kQueries{"kestrel", "rum no. 1", "70cl", "harbour gin"};

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The first kLines variants of the catalogue as restock lines, a third in each section.
QList<SuggestedItem> restockLines(const Catalogue& catalogue, const QString& from, const QString& to)
{
    const restock::RestockReason reasons[] = {restock::RestockReason::outOfStock, restock::RestockReason::recentlySold,
        restock::RestockReason::belowMinStock};
    QList<SuggestedItem> lines;
    for (const ProductRecord& product : catalogue) {
        for (const ProductVariant& variant : product->variants) {
            if (lines.size() == kLines)
                return lines;
            SuggestedItem line = restock::manualLine(product, variant, from, to, 6);
            line.reason = reasons[lines.size() % 3];
            if (line.reason == restock::RestockReason::recentlySold)
                line.soldQty = 1 + lines.size() % 4;
            lines.append(std::move(line));
        }
    }
    return lines;
}

// One click of the button and the loop turned until the screen is drawn again.
double clicked(QAbstractButton* button)
{
    return bench::timedMs([&] {
        button->click();
        QCoreApplication::processEvents();
    });
}

// The longest gap while the scroll bar runs down and back.
double scrollGap(QListView* view)
{
    double longest = 0;
    QScrollBar* bar = view->verticalScrollBar();
    for (int step = 0; step < 60; ++step) {
        test::EventLoopGaps gaps;
        gaps.start();
        bar->setValue(step % 2 == 0 ? bar->maximum() * step / 60 : bar->value() + 40 * bar->singleStep());
        test::processFor(20);
        gaps.stop();
        longest = std::max(longest, gaps.longestMs());
    }
    return longest;
}

const char* met(bool yes) { return yes ? "met" : "missed"; }

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    for (const char* name : {"products_cache", "restock_draft", "transfer_log", "device_info"})
        test::await(boxes.open(QString::fromLatin1(name)));
    const Catalogue catalogue = bench::syntheticCatalogue(kProducts);
    test::await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue));
    state::ProviderContainer container({
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(storeIdProvider, QStringLiteral("kestrel_myshopify_com")),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider,
            std::make_shared<platform::LocalDocumentStore>(home.filePath(QStringLiteral("store.sqlite")))),
        state::overrideWithValue(
            preferencesProvider, std::make_shared<platform::Preferences>(home.filePath(QStringLiteral("prefs.ini")))),
    });
    if (!test::processUntil([&] { return container.read(productsProvider).valueOrNull() != nullptr; }, 120'000)) {
        std::printf("the catalogue did not load\n");
        return 1;
    }
    const ShopifyLocation storage{bench::syntheticLocationId("Warehouse"), QStringLiteral("Warehouse")};
    const ShopifyLocation shop{bench::syntheticLocationId("Shop"), QStringLiteral("Shop")};
    container.notifier(transferProvider).setFromLocation(storage);
    container.notifier(transferProvider).setToLocation(shop);
    const QList<SuggestedItem> made = restockLines(catalogue, storage.id, shop.id);
    container.notifier(restock::restockSuggestionsProvider).set(made);

    QWidget window;
    window.resize(1280, 800);
    auto* screen = new restock::RestockScreen(container, &window);
    screen->setGeometry(0, 0, 1280, 800);
    window.show();
    if (!test::processUntil([&] { return screen->lines() && screen->lines()->size() == kLines; }, 60'000)) {
        std::printf("the restock list did not show\n");
        return 1;
    }
    restock::SuggestionList* list = screen->list();
    bool autosaved = false;
    QObject::connect(screen->session(), &restock::RestockSessionKeeper::saved, [&] { autosaved = true; });
    for (const char* chip : {"70cl", "A-Z", "Z-A", "Largest", "Smallest"}) {
        if (!list->chip(QString::fromLatin1(chip))) {
            std::printf("the list has no chip %s\n", chip);
            return 1;
        }
    }
    std::printf("restock screens, %d restock lines, a catalogue of %d products\n", kLines, kProducts);

    // The floor: one pass over the lines reading what the filters and sorts read.
    std::vector<double> passes;
    std::vector<double> filters;
    std::vector<double> sorts;
    std::vector<double> ticks;
    double tickGap = 0;
    qsizetype seen = 0;
    for (int round = 0; round < kRounds; ++round) {
        passes.push_back(bench::timedMs([&] {
            for (const SuggestedItem& line : *screen->lines()) {
                seen += line.product->title.toLower().contains(QLatin1String("70cl")) ? 1 : 0;
                seen += line.included ? line.quantity : 0;
            }
        }));
        filters.push_back(clicked(list->chip(QStringLiteral("70cl"))));
        filters.push_back(clicked(list->chip(QStringLiteral("70cl"))));
        sorts.push_back(clicked(list->chip(round % 2 == 0 ? QStringLiteral("Z-A") : QStringLiteral("A-Z"))));
        sorts.push_back(clicked(list->chip(round % 2 == 0 ? QStringLiteral("Largest") : QStringLiteral("Smallest"))));
        for (int t = 0; t < 4; ++t) {
            test::EventLoopGaps gaps;
            gaps.start();
            ticks.push_back(bench::timedMs([&] {
                list->tap(t, restock::TilePart::tick);
                QCoreApplication::processEvents();
            }));
            test::processFor(10);
            gaps.stop();
            tickGap = std::max(tickGap, gaps.longestMs());
        }
    }
    const double pass = median(passes);
    const double filter = median(filters);
    const double sort = median(sorts);
    const double tick = median(ticks);
    std::printf("  one plain pass over the lines: %.2f ms (%lld)\n", pass, static_cast<long long>(seen % 10));
    std::printf("  size filter %.2f ms (%.2fx), sort %.2f ms (%.2fx), tick %.2f ms (%.2fx) (goal at most 3x: %s)\n",
        filter, filter / pass, sort, sort / pass, tick, tick / pass,
        met(std::max({filter, sort, tick}) <= 3 * pass));
    // The autosave the ticks started, 900 ms after the last.
    test::EventLoopGaps saving;
    saving.start();
    test::processFor(3 * restock::RestockSessionKeeper::kAutosaveMs);
    saving.stop();
    const double autosaveGap = saving.longestMs();
    test::processUntil([&] { return autosaved; }, 60'000);
    const FirestoreRestockRepository elsewhere(
        std::make_shared<platform::LocalDocumentStore>(home.filePath(QStringLiteral("store.sqlite"))),
        QStringLiteral("kestrel_myshopify_com"));
    const std::optional<QVariantMap> stored = test::await(elsewhere.getSession());
    const qsizetype storedLines = stored ? RestockSession::items(*stored).size() : 0;
    std::printf("  the autosave of the %d lines reached the store: %s (%lld lines read back)\n", kLines,
        autosaved && storedLines == kLines ? "yes" : "no", static_cast<long long>(storedLines));
    const double listScroll = scrollGap(list->view());

    // The editor over every product.
    delete screen;
    auto* editor = new restock::SetMaxRestockScreen(container, QString(), &window);
    editor->setGeometry(0, 0, 1280, 800);
    editor->show();
    const state::AsyncValue<Catalogue> shown = container.read(productsProvider);
    const qsizetype products = shown.valueOrNull()->size();
    if (!test::processUntil([&] { return editor->items().size() == products; }, 60'000)) {
        std::printf("the editor did not show every product\n");
        return 1;
    }
    std::printf("  the editor's products: %lld\n", static_cast<long long>(products));
    std::vector<QString> lowered;
    lowered.reserve(size_t(products));
    for (const ProductRecord& product : *shown.valueOrNull())
        lowered.push_back(product->title.toLower());
    std::vector<double> scans;
    std::vector<double> keystrokes;
    double typingGap = 0;
    QLineEdit* field = editor->searchField();
    field->setFocus();
    for (int round = 0; round < 3; ++round) {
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
                    QCoreApplication::processEvents();
                }));
                test::processFor(30);
                gaps.stop();
                typingGap = std::max(typingGap, gaps.longestMs());
                seen += found;
            }
            field->clear();
            test::processFor(30);
        }
    }
    const double scan = median(scans);
    const double key = median(keystrokes);
    std::printf("  editor keystroke %.2f ms beside the lowered-title scan %.2f ms: %.2fx (goal at most 4x: %s)\n", key,
        scan, key / std::max(scan, 0.001), met(key <= 4 * scan));
    const double editorScroll = scrollGap(editor->view());
    std::printf("  longest event-loop gap: scrolling the list %.1f ms, ticking %.1f ms, the autosave after the ticks %.1f ms, "
                "scrolling the editor %.1f ms, typing %.1f ms (goal at most 50 ms: %s)\n",
        listScroll, tickGap, autosaveGap, editorScroll, typingGap,
        met(std::max({listScroll, tickGap, autosaveGap, editorScroll, typingGap}) <= 50));
    return 0;
}
