// The sales report over a busy shop's year, each figure beside a floor measured in the
// same run:
// - building the report of 18,000 orders with 54,000 lines over the 40,000-variant
//   synthetic catalogue (a third of its variants without a cost), beside a plain pass
//   that reads each line's sold price and quantity; and the longest the UI thread is
//   held while a filter change's rebuild runs (on the thread pool, as the provider's);
// - reading that year from a fake online store: the report's lean read beside the
//   whole-order read of the same orders, in requests (one in 400 orders has 15 lines,
//   so its lines past the first nine are read after it).
#include "bench_figures.h"
#include "fakes/fake_shopify_store.h"
#include "platform/background.h"
#include "platform/local_time_zone.h"
#include "services/online_store/shopify_client.h"
#include "services/orders/shopify_orders_api.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "utils/sales/sales_report.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <memory>

using namespace ravelin;

namespace {

constexpr int kOrders = 18'000;
constexpr int kLongOrderEvery = 400;
constexpr int kLongOrderLines = 15;
constexpr int kProducts = 20'000; // about 40,000 variants
constexpr int kRuns = 21;
const QDate kFirstDay(2025, 4, 1);

// The lines of order i: 3, except one in 400 with 15 and, to keep 54,000 lines in all,
// the 12 orders after it with 2.
int linesOf(int i)
{
    const int place = i % kLongOrderEvery;
    return place == 0 ? kLongOrderLines : place <= kLongOrderLines - 3 ? 2 : 3;
}

QDateTime createdAt(int i)
{
    const QDateTime first(kFirstDay, QTime(0, 0), Qt::UTC);
    return first.addSecs(qint64(365) * 24 * 3600 * i / kOrders);
}

QList<ShopifyOrder> makeOrders(const Catalogue& catalogue)
{
    QList<std::pair<const ShopifyProduct*, const ProductVariant*>> variants;
    for (const ProductRecord& product : catalogue) {
        for (const ProductVariant& variant : product->variants)
            variants.append({product.get(), &variant});
    }
    const QStringList staff{"staff:Ada", "staff:Bea", "staff:Cal", QString()};
    QRandomGenerator random(98);
    QList<ShopifyOrder> orders;
    orders.reserve(kOrders);
    for (int i = 0; i < kOrders; ++i) {
        ShopifyOrder order;
        order.id = QStringLiteral("gid://shopify/Order/%1").arg(i);
        order.name = QStringLiteral("#%1").arg(1000 + i);
        order.createdAt = createdAt(i);
        order.displayFulfillmentStatus = QStringLiteral("FULFILLED");
        order.channelHandle = i % 5 == 0 ? QStringLiteral("online_store") : QStringLiteral("point_of_sale");
        if (!staff[i % 4].isEmpty())
            order.tags = {staff[i % 4]};
        for (int l = 0; l < linesOf(i); ++l) {
            const auto [product, variant] = variants[random.bounded(int(variants.size()))];
            OrderLineItem line;
            line.title = product->title;
            line.variantTitle = variant->title;
            line.variantId = variant->id;
            line.sku = variant->sku;
            line.quantity = 1 + random.bounded(3);
            line.price = variant->price;
            line.soldUnitPrice = variant->price;
            line.productType = product->productType;
            line.discountAllocated = l == 0 && i % 7 == 0 ? 1.5 : 0;
            order.lineItems.append(line);
        }
        orders.append(order);
    }
    return orders;
}


// The year's orders on a fake store of 500 products, sold at their prices.
struct YearStore {
    fakes::FakeShopifyStore fake;
    std::shared_ptr<ShopifyOrdersApi> api;

    explicit YearStore(const QList<ShopifyOrder>& orders)
    {
        fake.setClockScale(0);
        fake.setBudget(1e9, 1e9);
        QStringList variantIds;
        for (int p = 0; p < 500; ++p)
            variantIds.append(fake.product(fake.addProduct(QStringLiteral("Bottle %1").arg(p), {"24.99"})).variantIds[0]);
        for (const ShopifyOrder& order : orders) {
            fakes::FakeShopifyStore::Order stored;
            stored.createdAt = order.createdAt.toString(Qt::ISODate);
            stored.tags = order.tags;
            for (const OrderLineItem& line : order.lineItems) {
                fakes::FakeShopifyStore::OrderLine l;
                l.title = line.title;
                l.variantId = variantIds[int(qHash(*line.variantId) % 500)];
                l.quantity = line.quantity;
                l.price = *line.soldUnitPrice;
                stored.lines.append(l);
            }
            fake.addOrder(stored, QString());
        }
        ShopifyTransport transport;
        transport.baseUrl = fake.baseUrl();
        transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        api = std::make_shared<ShopifyOrdersApi>(
            std::make_shared<ShopifyClient>(fake.domain(), fake.accessToken(), ShopifyClient::kApiVersion, transport));
    }

    template <typename Read>
    qsizetype requests(Read read)
    {
        fake.clearLog();
        read(*api);
        return fake.operations().size();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::keepLocalTimeZoneLoaded();
    const Catalogue catalogue = bench::partlyCostedCatalogue(kProducts);
    const QList<ShopifyOrder> orders = makeOrders(catalogue);
    qsizetype lines = 0;
    for (const ShopifyOrder& order : orders)
        lines += order.lineItems.size();
    std::printf("Sales report: %d orders over a year, %lld lines, %lld catalogue products\n", kOrders,
        static_cast<long long>(lines), static_cast<long long>(catalogue.size()));

    const BarPricingConfig pricing;
    const SalesLineMetaLookup lookup = salesLineMetaLookup(catalogue, BarIdentity::builtIn(), pricing);
    std::vector<double> build;
    std::vector<double> plain;
    for (int r = 0; r < kRuns; ++r) {
        plain.push_back(bench::timedMs([&] {
            qint64 sum = 0;
            for (const ShopifyOrder& order : orders) {
                for (const OrderLineItem& line : order.lineItems)
                    sum += penceOf(line.soldUnitPrice) * line.quantity;
            }
            bench::keep(sum);
        }));
        build.push_back(bench::timedMs(
            [&] { bench::keep(buildSalesReport(orders, BarIdentity::builtIn(), SalesReportFilter(), lookup, pricing).totals.units); }));
    }
    bench::reportRatio("  the report of the year", build, plain, 3);

    // A filter change rebuilds the report on the thread pool, as the report's provider
    // does: the longest the UI thread's loop is held while a few changes are built.
    test::EventLoopGaps gaps;
    gaps.start();
    const QList<SalesReportFilter> changes{SalesReportFilter().copyWith({.streams = QList<RevenueStream>{RevenueStream::shop}}),
        SalesReportFilter().copyWith({.search = std::optional<QString>("gin")}),
        SalesReportFilter().copyWith({.grouping = SalesGrouping::week}), SalesReportFilter()};
    for (const SalesReportFilter& filter : changes) {
        auto work = [&orders, &lookup, &pricing, filter] {
            return buildSalesReport(orders, BarIdentity::builtIn(), filter, lookup, pricing).totals.units;
        };
        bench::keep(test::await(platform::runInBackground(std::move(work)), 60'000));
    }
    gaps.stop();
    std::printf("  longest event-loop gap over %lld filter changes: %.1f ms (goal: none over 50 ms)\n",
        static_cast<long long>(changes.size()), gaps.longestMs());

    YearStore year(orders);
    const QString query = QStringLiteral("created_at:>=2025-04-01 created_at:<2026-04-01");
    const qsizetype lean = year.requests([&](ShopifyOrdersApi& api) {
        bench::keep(test::await(api.getSalesReportOrders(query), 3'600'000).size());
    });
    const qsizetype whole = year.requests([&](ShopifyOrdersApi& api) {
        bench::keep(test::await(api.getOrders(1'000'000, query), 3'600'000).size());
    });
    std::printf("  the year read: %lld requests, the whole-order read %lld: %.3fx (goal: at most 0.2x)\n",
        static_cast<long long>(lean), static_cast<long long>(whole), double(lean) / double(std::max<qsizetype>(whole, 1)));
    return 0;
}
