// Counting a 35,000-item session on its screen, on the embedded store and the fake online
// store, while a second device counts other items of it: (a) a keyboard-wedge scan, from
// the reader's line end to the acknowledgement sheet shown, and (b) its Confirm, from the
// click to the row repainted with the new count, p50 and p99 of each, beside a plain
// dialog shown and accepted in the same window in the same run as the floor; and the
// longest time the UI thread's event loop went without turning over the whole run
// (goal: p99 and every gap under 50 ms).
#include "fakes/fake_shopify_store.h"
#include "platform/box_store.h"
#include "platform/detached_task.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/stock/stock_take_active_provider.h"
#include "providers/store_id_provider.h"
#include "screens/stock_take/count_item_list.h"
#include "screens/stock_take/scan_dialogs.h"
#include "screens/stock_take/stock_take_count_screen.h"
#include "screens/stock_take/wedge_code_filter.h"
#include "services/online_store/catalogue_cache.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kItems = 35'000;
constexpr int kScans = 60;
const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

double percentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(p * double(samples.size())))];
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

QString barcodeOf(int i) { return QStringLiteral("77%1").arg(i, 8, 10, QLatin1Char('0')); }

// One device: its own store instance on the shared file, boxes and container.
struct Device {
    QTemporaryDir home;
    platform::BoxStore boxes;
    std::shared_ptr<platform::DocumentStore> store;
    std::unique_ptr<state::ProviderContainer> container;

    Device(const QString& file, const QString& id, std::shared_ptr<ShopifyClient> client, const Catalogue& catalogue)
    {
        platform::LocalDocumentStoreOptions options;
        options.pollInterval = std::chrono::milliseconds(50);
        store = std::make_shared<platform::LocalDocumentStore>(file, options);
        boxes.init(home.path());
        for (const char* name : {"stock_take_draft", "products_cache", "device_info", "tab_prefs"})
            test::await(boxes.open(QString::fromLatin1(name)));
        test::await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue));
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(preferencesProvider,
                std::make_shared<platform::Preferences>(home.filePath(QStringLiteral("prefs.ini")))),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
                secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
            state::overrideWithValue(documentStoreProvider, store),
            state::overrideWithValue(boxStoreProvider, &boxes),
            state::overrideWithValue(storeIdProvider, kStoreId),
            state::overrideWithValue(deviceIdProvider, id),
            state::overrideWithValue(shopifyClientProvider, std::move(client)),
        });
    }
    StockTakeActiveNotifier& engine() { return container->notifier(stockTakeActiveProvider); }
};

void key(QWidget* target, Qt::Key key, const QString& text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

// A reader's code: its digits and line end, fast, into whatever holds the focus.
void wedgeScan(const QString& code)
{
    QWidget* target = QApplication::focusWidget();
    for (const QChar ch : code)
        key(target, Qt::Key_unknown, QString(ch));
    key(target, Qt::Key_Return, QStringLiteral("\r"));
}

stock_take::ScanAcknowledgementSheet* openSheet()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<stock_take::ScanAcknowledgementSheet*>(w); sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

int rowOf(const stock_take::CountItemModel& model, const QString& variantId)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.item(row).variantId == variantId)
            return row;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.sqlite"));

    fakes::FakeShopifyStore shopify;
    shopify.setBudget(1e12, 1e12);
    const QString shop = shopify.addLocation(QStringLiteral("Shop"));
    Catalogue catalogue;
    QStringList variantIds;
    for (int i = 0; i < kItems; ++i) {
        const QString productId = shopify.addProduct(QStringLiteral("Spirit %1").arg(i), {QStringLiteral("24.99")});
        const QString variantId = shopify.product(productId).variantIds[0];
        const QString itemId = shopify.variant(variantId).itemId;
        shopify.stock(itemId, shop, 1 + i % 12);
        ShopifyProduct product;
        product.id = productId;
        product.title = QStringLiteral("Spirit %1").arg(i);
        product.status = QStringLiteral("ACTIVE");
        ProductVariant variant;
        variant.id = variantId;
        variant.price = QStringLiteral("24.99");
        variant.barcode = barcodeOf(i);
        variant.inventoryItemId = itemId;
        variant.inventoryLevels = {{shop, QStringLiteral("Shop"), 1 + i % 12, 1 + i % 12}};
        product.variants = {variant};
        catalogue.append(makeProductRecord(std::move(product)));
        variantIds.append(variantId);
    }
    ShopifyTransport transport;
    transport.baseUrl = shopify.baseUrl();
    transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    auto client = std::make_shared<ShopifyClient>(shopify.domain(), shopify.accessToken(), ShopifyClient::kApiVersion, transport);

    Device a(file, QStringLiteral("device-a"), client, catalogue);
    const QString id = test::await(a.engine().createSession({}, shop, QStringLiteral("Shop"), StockTakeType::full, 20, false), 600'000);
    Device b(file, QStringLiteral("device-b"), client, catalogue);
    test::await(b.engine().loadSession(id), 600'000);

    QWidget window;
    window.resize(900, 800);
    auto* screen = new stock_take::StockTakeCountScreen(*a.container, id, {}, &window);
    screen->resize(900, 800);
    window.show();
    window.activateWindow();
    auto* list = window.findChild<QListView*>(QStringLiteral("countList"));
    QWidget* capture = window.findChild<QWidget*>(QStringLiteral("wedgeCapture"));
    if (!test::processUntil([&] { return list->model()->rowCount() == kItems && QApplication::focusWidget() == capture; }, 600'000)) {
        std::fprintf(stderr, "the session's %d items did not show\n", kItems);
        return 1;
    }
    const auto& model = *static_cast<const stock_take::CountItemModel*>(list->model());

    // The floor: a plain dialog of the same window shown and accepted.
    std::vector<double> floors;
    for (int r = 0; r < kScans; ++r) {
        QElapsedTimer timer;
        timer.start();
        auto* plain = new QDialog(&window);
        plain->setAttribute(Qt::WA_DeleteOnClose);
        plain->open();
        test::processUntil([&] { return plain->isVisible(); });
        plain->accept();
        test::processUntil([&] { return QApplication::focusWidget() == capture; });
        floors.push_back(msSince(timer));
    }

    // The second device counts an item every 100 ms throughout.
    int othersCount = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] {
        const QString variantId = variantIds[kItems - 1 - (othersCount++ * 37) % (kItems / 2)];
        platform::startDetached(b.engine().updateCount(variantId, 2), QStringLiteral("bench-other-count"));
    });
    other.start(100);

    test::EventLoopGaps gaps;
    gaps.start();
    std::vector<double> shown;
    std::vector<double> repainted;
    for (int r = 0; r < kScans; ++r) {
        const int i = (r * 523) % (kItems / 2);
        const int row = rowOf(model, variantIds[i]);
        test::processFor(2 * stock_take::WedgeCodeFilter::kGapMs);
        QElapsedTimer timer;
        timer.start();
        wedgeScan(barcodeOf(i));
        stock_take::ScanAcknowledgementSheet* sheet = nullptr;
        if (!test::processUntil([&] { return (sheet = openSheet()) != nullptr; }, 60'000)) {
            std::fprintf(stderr, "no sheet for scan %d\n", r);
            return 1;
        }
        shown.push_back(msSince(timer));
        const qint64 total = sheet->total();
        timer.restart();
        sheet->findChild<QPushButton*>(QStringLiteral("confirmCount"))->click();
        test::processUntil([&] { return model.item(row).countedQty == total; }, 60'000);
        QCoreApplication::processEvents(); // the repaint the model's change asked for
        repainted.push_back(msSince(timer));
    }
    gaps.stop();
    other.stop();

    const double floor = percentile(floors, 0.5);
    std::printf("stock take counting, %d items, %d scans, the other device counting %d items\n", kItems, kScans, othersCount);
    std::printf("  floor (a plain dialog shown and accepted): p50 %.2f ms\n", floor);
    std::printf("  scan -> sheet shown: p50 %.2f ms, p99 %.2f ms (%.2fx the floor)\n", percentile(shown, 0.5),
        percentile(shown, 0.99), percentile(shown, 0.5) / floor);
    std::printf("  Confirm -> row repainted: p50 %.2f ms, p99 %.2f ms (%.2fx the floor)\n", percentile(repainted, 0.5),
        percentile(repainted, 0.99), percentile(repainted, 0.5) / floor);
    std::printf("  longest UI-thread gap %.1f ms (goal: p99 and every gap under 50 ms)\n", gaps.longestMs());
    return 0;
}
