// The home dashboard of a busy shop: the shared generated catalogue (20,000 products,
// about 40,000 variants) cached, the 250 newest orders held, 10,000 invoices and 5,000
// supplier orders on the embedded store; and of a shop a quarter that size, for what
// the dashboard pays whatever the size, with the growth between the two.
// (a) The dashboard built (the admin summary and the ten tiles, each working out its
// figures) beside plain passes over the same lists that a summary of them needs (goal:
// at most 3×).
// (b) A change of the catalogue: how many tiles draw themselves again (goal: the
// products tile alone).
// (c) The longest the window's event loop waits while the dashboard opens, while it is
// scrolled to its end a screen at a time and while tiles are dropped in new places in
// customise mode (goal: no gap over 50 ms).
// Medians of the rounds, each measured in turn with its floor. Figures are reported,
// never enforced.
#include "bench_device.h"
#include "bench_documents.h"
#include "bench_figures.h"
#include "bench_sizes.h"
#include "synthetic_catalogue.h"

#include "platform/document_store/document_store.h"
#include "platform/document_store/write_batch.h"
#include "platform/local_time_zone.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/orders/orders_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "screens/dashboard/dashboard_card.h"
#include "screens/dashboard/dashboard_screen.h"
#include "services/online_store/catalogue_cache.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "utils/pence.h"
#include "widgets/drag_reorder_list.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr int kOrders = 250;
constexpr int kInvoices = 10'000;
constexpr int kSupplierOrders = 5'000;
constexpr int kRounds = 11;
const QString kStoreId = QStringLiteral("bench_store");
const QDateTime kToday(QDate(2025, 6, 2), QTime(10, 0));

QString storePath(const QString& rest) { return QStringLiteral("stores/") + kStoreId + u'/' + rest; }

// The orders list as the store would give it: orders of every status.
class HeldOrdersNotifier : public OrdersNotifier {
public:
    explicit HeldOrdersNotifier(int count) : count_(count) {}

protected:
    QCoro::Task<QList<ShopifyOrder>> load(state::Ref&) override
    {
        const QStringList fulfilment{"UNFULFILLED", "FULFILLED", "ON_HOLD", "PARTIALLY_FULFILLED", "RESTOCKED"};
        QList<ShopifyOrder> orders;
        for (int i = 0; i < count_; ++i) {
            ShopifyOrder order;
            order.id = QStringLiteral("gid://shopify/Order/%1").arg(i);
            order.name = QStringLiteral("#%1").arg(1000 + i);
            order.createdAt = kToday.addSecs(-i * 3600).toUTC();
            order.displayFulfillmentStatus = fulfilment[i % fulfilment.size()];
            order.displayFinancialStatus = i % 7 == 0 ? QStringLiteral("REFUNDED") : QStringLiteral("PAID");
            order.fulfillmentLocationName = QStringLiteral("Location %1").arg(i % 8);
            order.totalPrice = QStringLiteral("%1.50").arg(20 + i % 90);
            orders.append(order);
        }
        co_return orders;
    }

private:
    int count_;
};

// The dashboard's tiles (and the admin summary) under the widget.
QList<sales::TileCard*> tilesUnder(QWidget* widget) { return widget->findChildren<sales::TileCard*>(); }

// The longest event-loop gap while `drive` is called every 16 ms until it says done.
double longestGapWhile(const std::function<bool()>& drive)
{
    test::EventLoopGaps gaps;
    gaps.start();
    bool done = false;
    QTimer step;
    step.setInterval(16);
    QObject::connect(&step, &QTimer::timeout, [&] { done = drive(); });
    step.start();
    test::processUntil([&] { return done; }, 120'000);
    step.stop();
    test::processFor(50);
    return gaps.longestMs();
}

// What the dashboard showed at one size.
struct DashboardFigures {
    bench::SizedRounds built;
    QString redrawn;
    double opening = 0;
    double scrolling = 0;
    double dragging = 0;
    int drops = 0;
};

// The shop at 1 / divisor of the bench's size, its dashboard measured.
DashboardFigures dashboardAt(int divisor)
{
    const int products = kProducts / divisor;
    const int orderCount = kOrders / divisor;
    const int invoiceCount = kInvoices / divisor;
    const int supplierOrderCount = kSupplierOrders / divisor;
    DashboardFigures figures;
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    for (const char* name : {"products_cache", "dashboard_prefs"})
        test::await(boxes.open(QString::fromLatin1(name)));
    const Catalogue catalogue = bench::syntheticCatalogue(products);
    test::await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue), 120'000);
    boxes.box(QStringLiteral("products_cache")).put(CatalogueCache::kCachedAtKey, CatalogueCache::formatCachedAt(kToday));

    std::vector<state::ProviderOverride> overrides = bench::signedInDevice(home, boxes, kStoreId);
    overrides.push_back(state::overrideProvider(ordersProvider,
        std::function<std::unique_ptr<OrdersNotifier>(state::Ref&)>([orderCount](state::Ref&) {
            return std::unique_ptr<OrdersNotifier>(new HeldOrdersNotifier(orderCount));
        })));
    overrides.push_back(state::overrideWithValue(clockProvider, std::function<QDateTime()>([] { return kToday; })));
    state::ProviderContainer container(std::move(overrides));
    const std::shared_ptr<platform::DocumentStore> store = container.read(documentStoreProvider);

    QList<std::pair<QString, QVariantMap>> documents;
    for (int i = 0; i < invoiceCount; ++i) {
        Invoice invoice = Invoice::create({.invoiceDate = kToday.addDays(-(i % 400)), .supplierId = QStringLiteral("s%1").arg(i % 300),
            .supplierName = QStringLiteral("Supplier %1").arg(i % 300), .amount = 50.0 + i % 500,
            .invoiceNumber = QStringLiteral("INV-%1").arg(i)});
        invoice.id = QStringLiteral("inv%1").arg(i, 5, 10, QLatin1Char('0'));
        invoice.dueDate = kToday.addDays(30 - i % 120);
        if (i >= invoiceCount / 5)
            invoice.status = InvoiceStatus::paid;
        documents.append({storePath(QStringLiteral("invoices/") + invoice.id), invoice.toMap()});
    }
    for (int i = 0; i < supplierOrderCount; ++i) {
        SupplierOrder order = SupplierOrder::create({}, QStringLiteral("s%1").arg(i % 300), kToday.addSecs(-i * 600), {});
        order.id = QStringLiteral("po%1").arg(i, 5, 10, QLatin1Char('0'));
        order.status = SupplierOrderStatus(i % 4);
        documents.append({storePath(QStringLiteral("supplier_orders/") + order.id), order.toMap()});
    }
    bench::writeAll(*store, documents);
    const auto loaded = [&] {
        const state::AsyncValue<Catalogue> cached = container.read(productsCachedProvider);
        return container.read(invoicesProvider).size() == invoiceCount
            && container.read(supplierOrdersProvider).size() == supplierOrderCount && cached.hasValue()
            && !cached.valueOrNull()->isEmpty() && container.read(ordersProvider).hasValue();
    };
    if (!test::processUntil(loaded, 120'000)) {
        std::printf("the lists never arrived\n");
        std::exit(1);
    }
    qsizetype variants = 0;
    for (const ProductRecord& product : catalogue)
        variants += product->variants.size();
    std::printf("%d products (%lld variants), %d orders, %d invoices, %d supplier orders\n", products,
        qlonglong(variants), orderCount, invoiceCount, supplierOrderCount);

    QWidget window;
    window.resize(900, 900);
    window.show();

    // (a) The dashboard built beside plain passes over its lists.
    const Catalogue shown = *container.read(productsCachedProvider).valueOrNull();
    const QList<Invoice> invoices = container.read(invoicesProvider);
    const QList<SupplierOrder> supplierOrders = container.read(supplierOrdersProvider);
    const QList<ShopifyOrder> orders = *container.read(ordersProvider).valueOrNull();
    for (int round = 0; round < kRounds; ++round) {
        sales::DashboardBody* body = nullptr;
        figures.built.work.push_back(bench::timedMs([&] { body = new sales::DashboardBody(container, &window); }));
        delete body;
        figures.built.floor.push_back(bench::timedMs([&] {
            qint64 sum = 0;
            for (const ProductRecord& product : shown)
                for (const ProductVariant& variant : product->variants)
                    for (const InventoryLevel& level : variant.inventoryLevels)
                        sum += level.available > 0 ? 1 : 0;
            for (const Invoice& invoice : invoices)
                sum += invoice.status != InvoiceStatus::paid ? pence::fromPounds(invoice.invoiceAmount) : 0;
            for (const SupplierOrder& order : supplierOrders)
                sum += int(order.status);
            for (const ShopifyOrder& order : orders)
                sum += order.displayFulfillmentStatus.size();
            bench::keep(sum);
        }));
        test::processFor(20);
    }

    // (b) A change of the catalogue redraws the products tile alone.
    auto* body = new sales::DashboardBody(container, &window);
    body->resize(900, 900);
    body->show();
    test::processFor(100);
    QHash<QString, int> redrawn;
    for (sales::TileCard* tile : tilesUnder(body))
        QObject::connect(tile, &sales::TileCard::redrawn, [&redrawn, tile] { ++redrawn[tile->objectName()]; });
    const ProductVariant& changed = shown.first()->variants.first();
    container.notifier(productsProvider)
        .updateStockLocally(changed.inventoryItemId, changed.inventoryLevels.first().locationId, 97);
    test::processUntil([&] { return !redrawn.isEmpty(); }, 30'000);
    test::processFor(200);
    QStringList which;
    for (auto it = redrawn.cbegin(); it != redrawn.cend(); ++it)
        which.append(QStringLiteral("%1 ×%2").arg(it.key()).arg(it.value()));
    figures.redrawn = which.join(QStringLiteral(", "));
    delete body;

    // (c) Event-loop gaps opening, scrolling and dragging.
    sales::DashboardBody* opened = nullptr;
    figures.opening = longestGapWhile([&] {
        if (!opened) {
            opened = new sales::DashboardBody(container, &window);
            opened->resize(900, 900);
            opened->show();
            return false;
        }
        return true;
    });
    QScrollArea* scroll = opened->findChild<QScrollArea*>();
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(0);
    figures.scrolling = longestGapWhile([&] {
        bar->setValue(bar->value() + scroll->viewport()->height() / 2);
        return bar->value() >= bar->maximum();
    });
    opened->setCustomising(true);
    test::processFor(50);
    figures.dragging = longestGapWhile([&] {
        emit opened->reorderList()->moved(figures.drops % 10, (figures.drops * 3 + 5) % 11);
        return ++figures.drops >= 20;
    });
    delete opened;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    platform::keepLocalTimeZoneLoaded();
    QApplication app(argc, argv);
    const DashboardFigures quarter = dashboardAt(bench::kQuarter);
    const DashboardFigures whole = dashboardAt(1);
    bench::reportBothSizes("dashboard built, every tile", quarter.built, whole.built, 3);
    std::printf("%-44s %s, and %s (goal: productsCard alone)\n", "tiles drawn again on a stock change",
        qPrintable(quarter.redrawn), qPrintable(whole.redrawn));
    std::printf("%-44s %9.2f ms and %9.2f ms (goal ≤ 50 ms)\n", "longest gap opening the dashboard", quarter.opening,
        whole.opening);
    std::printf("%-44s %9.2f ms and %9.2f ms (goal ≤ 50 ms)\n", "longest gap scrolling to the end", quarter.scrolling,
        whole.scrolling);
    std::printf("%-44s %9.2f ms and %9.2f ms over %d drops each (goal ≤ 50 ms)\n",
        "longest gap dropping tiles in customise mode", quarter.dragging, whole.dragging, whole.drops);
    return 0;
}
