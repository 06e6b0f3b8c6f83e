// Receiving a 300-line purchase order into stock on a fake online store that answers
// every request after 50 ms: the requests it takes (the stock read in lists of at most
// 250 items, then one adjustment) and the time from the press to the order marked
// received, beside the floor of one request at the same answer time in the same run
// (medians of 7; goal: at most 4 times the floor). The order and the device's journal
// are on the embedded store.
#include "models/purchasing/supplier_order.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/purchasing/supplier_order_receiving.h"
#include "services/online_store/shopify_inventory_api.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include "bench_figures.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kReceiptLines = 300;
constexpr int kReceiptAnswerMs = 50;
constexpr int kReceiptRuns = 7;

struct ReceivingShop {
    test::ShopDevices devices{[] {
        test::ShopDevices::Options options;
        options.devices = 1;
        options.boxes = {QStringLiteral("products_cache")};
        return options;
    }()};
    QString location = devices.shop().addLocation(QStringLiteral("Shop"));
    QList<SupplierOrderLine> lines;
    QString firstItem;

    ReceivingShop()
    {
        fakes::FakeShopifyStore& shop = devices.shop();
        // The clients here do not wait between tries: no request is held back for points.
        shop.setBudget(1e9, 1e9);
        for (int i = 0; i < kReceiptLines; ++i) {
            const QString variant = shop.product(shop.addProduct(QStringLiteral("Bench Spirit %1 70cl").arg(i))).variantIds[0];
            shop.stock(shop.variant(variant).itemId, location, 12);
            if (i == 0)
                firstItem = shop.variant(variant).itemId;
            // Every third line by the case of six, the others by the bottle.
            const bool cases = i % 3 == 0;
            lines.append({std::nullopt, variant, QStringLiteral("Bench Spirit %1").arg(i), std::nullopt, std::nullopt,
                cases ? 2 : 5, cases ? 90.0 : 19.5, cases ? 6 : 1});
        }
        state::ProviderContainer& device = devices.device(0);
        test::await(device.notifier(productsProvider).downloadAll(), 120'000);
        if (!test::processUntil(
                [&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == kReceiptLines; }, 120'000)) {
            std::fprintf(stderr, "the catalogue did not load\n");
            std::exit(1);
        }
    }

    void answerLate()
    {
        for (const char* operation : {"GetInventoryLevels", "MoveInventory"})
            devices.shop().answerLate(QString::fromLatin1(operation), kReceiptAnswerMs, 1'000);
    }

    // A sent order of every line, stored, received: the requests and milliseconds.
    std::pair<qsizetype, double> receiveOne()
    {
        SupplierOrder order = SupplierOrder::create(lines, QStringLiteral("s1"), devices.now());
        order.status = SupplierOrderStatus::sent;
        order.sentAt = devices.now();
        test::await(devices.documents().set(devices.collection("supplier_orders") + "/" + order.id, order.toMap()));
        devices.shop().clearLog();
        const double ms = bench::timedMs([&] {
            const OrderReceived received = test::await(order_receiving::receive(devices.device(0), order.id, location,
                                                           QStringLiteral("Received from Bench Traders")),
                60'000);
            if (received.productsUpdated != kReceiptLines)
                std::fprintf(stderr, "only %d of %d lines were added\n", received.productsUpdated, kReceiptLines);
        });
        return {devices.shop().operations().size(), ms};
    }

    // The floor: one stock read of one item, answered after the same time.
    double oneRequest()
    {
        const std::shared_ptr<ShopifyInventoryApi> inventory = devices.device(0).read(shopifyInventoryApiProvider);
        const QList<StockDelta> one{{1, firstItem, location}};
        return bench::timedMs([&] {
            bench::keep(test::await(inventory->prepareAdjustment(one, QStringLiteral("received"), QString()), 60'000));
        });
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ReceivingShop shop;
    shop.receiveOne(); // warms the connection and the embedded store
    shop.answerLate();
    std::vector<double> receipt, floor;
    qsizetype requests = 0;
    for (int run = 0; run < kReceiptRuns; ++run) {
        const auto [count, ms] = shop.receiveOne();
        requests = count;
        receipt.push_back(ms);
        floor.push_back(shop.oneRequest());
    }
    std::printf("Receiving a %d-line order, each answer after %d ms: %lld requests to the online store\n", kReceiptLines,
        kReceiptAnswerMs, static_cast<long long>(requests));
    bench::reportRatio("receiving (press -> order received)", receipt, floor, 4.0);
    return 0;
}
