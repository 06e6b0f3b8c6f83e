// The sales monitor over the shared generated catalogue (20,000 products, about 40,000
// variants) with 500 alerts held: a poll's own work on 50 orders of 30 lines (the store's
// answers given, the catalogue's index made once as the monitor keeps it, the new alerts
// put in front of the held ones) beside a pass
// over the same lines looking each variant's stock up in a hash map (goal: at most 3×);
// 5,000 dismissed order ids from the shared collection applied to the alerts beside the
// intersection of the two sets of ids (goal: at most 3×); and the banner rebuilt over
// the alerts beside a pass that picks the alerts it shows (goal: at most 3×). Medians of
// 15 rounds, each measured in turn with its floor so that a busy machine slows both alike.
#include "bench_device.h"
#include "bench_figures.h"
#include "synthetic_catalogue.h"

#include "models/online_store/shopify_product.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/sales/sales_settings.h"
#include "screens/sales_monitor/sales_alert_banner.h"
#include "services/sales/sale_alert_builder.h"
#include "state/provider_container.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kProducts = 20'000;
constexpr int kRounds = 15;
constexpr int kOrders = 50;
constexpr int kLines = 30;
constexpr int kHeld = 500;
constexpr int kDismissed = 5'000;

QList<ShopifyOrder> ordersOver(const Catalogue& catalogue, const QString& shop, int first)
{
    QList<ShopifyOrder> orders;
    for (int o = 0; o < kOrders; ++o) {
        ShopifyOrder order;
        order.id = QStringLiteral("gid://shopify/Order/%1").arg(first + o);
        order.name = QStringLiteral("#%1").arg(first + o);
        order.channelHandle = QStringLiteral("online_store");
        order.totalPrice = QStringLiteral("64.50");
        // Three fulfilment orders of ten lines each (as many as the monitor reads), two
        // at the shop.
        QList<LocationVariants> at{{shop, {}}, {shop, {}}, {bench::syntheticLocationId("Warehouse"), {}}};
        for (int l = 0; l < kLines; ++l) {
            const ProductVariant& variant = catalogue[((first + o) * 131 + l * 7919) % catalogue.size()]->variants[0];
            OrderLineItem line;
            line.title = QStringLiteral("Line %1").arg(l);
            line.quantity = 1 + l % 2;
            line.variantId = variant.id;
            order.lineItems.append(line);
            at[l / 10].variantIds.append(variant.id);
        }
        order.locationVariants = at;
        orders.append(order);
    }
    return orders;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Catalogue catalogue = bench::syntheticCatalogue(kProducts);
    const QString shop = bench::syntheticLocationId("Shop");
    const CatalogueVariantIndex index(catalogue, shop);
    QHash<QString, qint64> stockByVariant;
    for (const ProductRecord& product : catalogue)
        for (const ProductVariant& variant : product->variants)
            stockByVariant.insert(variant.id, variant.availableAt(shop));

    const QMap<QString, qint64> live;
    QSet<QString> seen;
    const auto wasSeen = [&seen](const QString& id) { return seen.contains(id); };
    QList<SaleAlert> held = polledSaleAlerts(ordersOver(catalogue, shop, 0), wasSeen, shop, index).alerts;
    while (held.size() < kHeld)
        held.append(polledSaleAlerts(ordersOver(catalogue, shop, int(held.size())), wasSeen, shop, index).alerts);
    held = held.mid(0, kHeld);
    for (const SaleAlert& alert : held)
        seen.insert(alert.orderId);
    std::printf("sales monitor: %d products, %lld variants, %d alerts held\n", kProducts,
        static_cast<long long>(stockByVariant.size()), kHeld);

    // One poll: 50 new orders of 30 lines.
    const QList<ShopifyOrder> received = ordersOver(catalogue, shop, 100'000);
    std::vector<double> polls, polledFloor;
    for (int r = 0; r < kRounds; ++r) {
        qsizetype added = 0;
        polls.push_back(bench::timedMs([&] {
            const QSet<QString> fulfilled = fulfilmentAutoDismissOrderIds(received);
            qsizetype reached = 0;
            for (const SaleAlert& alert : held)
                reached += !alert.isDismissed && fulfilled.contains(alert.orderId);
            PolledSaleAlerts polled = polledSaleAlerts(received, wasSeen, shop, index);
            applyLiveShopStock(polled.alerts, live);
            added = polled.alerts.size();
            // The monitor's held list, which it alone holds, takes the new alerts in front.
            prependSaleAlerts(held, std::move(polled.alerts));
            bench::keep(reached + polled.variantIds.size() + held.size());
        }));
        // Back to the 500 held, outside the poll: its alerts stay held.
        held.remove(0, added);
        polledFloor.push_back(bench::timedMs([&] {
            qint64 sum = 0;
            for (const ShopifyOrder& order : received)
                for (const OrderLineItem& line : order.lineItems)
                    sum += stockByVariant.value(*line.variantId, -1) + line.quantity;
            bench::keep(sum);
        }));
    }
    bench::reportRatio("a poll of 50 orders × 30 lines", polls, polledFloor, 3.0);

    // 5,000 dismissed ids, 300 of them orders of alerts held.
    QSet<QString> dismissed;
    for (int i = 0; i < kDismissed - 300; ++i)
        dismissed.insert(QStringLiteral("gid://shopify/Order/%1").arg(500'000 + i));
    for (int i = 0; i < 300; ++i)
        dismissed.insert(held[i].orderId);
    QSet<QString> heldOrders;
    for (const SaleAlert& alert : held)
        heldOrders.insert(alert.orderId);
    std::vector<double> applied, intersected;
    for (int r = 0; r < kRounds; ++r) {
        QSet<QString> latest;
        applied.push_back(bench::timedMs([&] {
            latest = dismissed;
            bench::keep(alertsDismissedBy(held, latest, {}).size());
        }));
        intersected.push_back(bench::timedMs([&] {
            QSet<QString> both = dismissed;
            both.intersect(heldOrders);
            bench::keep(both.size());
        }));
    }
    bench::reportRatio("5,000 dismissed ids over 500 alerts", applied, intersected, 3.0);

    // The banner over 500 unread online alerts.
    QTemporaryDir home;
    platform::BoxStore boxes;
    state::ProviderContainer container(bench::signedInDevice(home, boxes, QStringLiteral("bench_store")));
    container.notifier(salesMonitorEnabledProvider).set(true);
    SalesMonitorNotifier& monitor = container.notifier(salesMonitorProvider);
    ui::SalesAlertBanner banner(container);
    banner.show();
    QList<SaleAlert> other = held;
    other.first().total += 1;
    std::vector<double> rebuilt, picked;
    for (int r = 0; r < kRounds; ++r) {
        const QList<SaleAlert>& alerts = r % 2 ? held : other;
        rebuilt.push_back(bench::timedMs([&] {
            monitor.setAlerts(alerts);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }));
        picked.push_back(bench::timedMs([&] {
            qsizetype shown = 0;
            for (const SaleAlert& alert : alerts)
                shown += !alert.isDismissed && alert.isOnline && alert.hasVisibleItem(false);
            bench::keep(shown);
        }));
    }
    bench::reportRatio("the banner rebuilt over 500 alerts", rebuilt, picked, 3.0);
    return 0;
}
