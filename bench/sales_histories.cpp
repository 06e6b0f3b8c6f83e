// The daily sales histories over two years of a busy shop's orders, each figure beside a
// floor measured in the same run:
// - the first fill of the sales by channel from a fake online store of 36,000 orders over
//   24 months (two or three lines each, one in 400 of 60 lines) with the standard plan's
//   budget (2,000 points, 100 a second), beside the first fill of the daily totals of the
//   same orders (250 a page): requests and the time waited on the store's clock (the
//   waits move that clock alone, so the figure does not depend on this machine), and the
//   time this machine took;
// - the first fill of the sales by channel over three years of 150,000 orders, the fake
//   answering from a thread of its own: requests, the time this machine took, and the
//   longest the event loop waited meanwhile (goal: no gap over 50 ms);
// - a three-year channel cache (1,100 days of 13 figures) decoded, beside a plain
//   QJsonDocument parse of its text;
// - the cost of every sold line of those orders looked up in the 40,000-variant synthetic
//   catalogue (a third of its variants without a cost, so estimated from the price),
//   beside a plain pass of hash look-ups.
#include "bench_figures.h"
#include "fakes/fake_shopify_store.h"
#include "services/online_store/shopify_client.h"
#include "services/sales/shopify_sales_api.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_catalogue.h"
#include "utils/calendar_days.h"
#include "utils/sales/channel_costs.h"
#include "utils/sales/daily_sales.h"
#include "utils/sales/daily_sales_cache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>
#include <memory>

using namespace ravelin;

namespace {

constexpr int kOrders = 36'000;
constexpr int kThreeYearOrders = 150'000;
constexpr int kThreeYearMonths = 36;
constexpr int kLongOrderEvery = 400;
constexpr int kLongOrderLines = 60;
constexpr int kProducts = 20'000; // about 40,000 variants
constexpr int kCacheDays = 1'100;
constexpr int kRuns = 41;
const QDateTime kNow(QDate(2026, 6, 10), QTime(12, 0));

struct Fill {
    qsizetype requests = 0;
    double waitedSeconds = 0; // on the store's clock
    double wallSeconds = 0;
};

// One order's lines, as the store and the cost look-up see them.
struct SoldLine {
    QString variantId;
    qint64 quantity;
    double price;
};

QList<QList<SoldLine>> makeOrders(const Catalogue& catalogue, int count)
{
    QList<const ProductVariant*> variants;
    for (const ProductRecord& product : catalogue) {
        for (const ProductVariant& variant : product->variants)
            variants.append(&variant);
    }
    QRandomGenerator random(93);
    QList<QList<SoldLine>> orders;
    orders.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int lineCount = i % kLongOrderEvery == 7 ? kLongOrderLines : 2 + int(random.bounded(2));
        QList<SoldLine> lines;
        for (int l = 0; l < lineCount; ++l) {
            const ProductVariant& v = *variants[random.bounded(int(variants.size()))];
            lines.append({v.id, qint64(1 + random.bounded(3)), v.price.toDouble()});
        }
        orders.append(lines);
    }
    return orders;
}

// A fresh store of the orders, spread evenly over the months up to now, for each fill, so
// neither inherits the other's budget.
struct Store {
    fakes::FakeShopifyStore fake;
    std::shared_ptr<ShopifySalesApi> api;
    double waitedMs = 0;

    explicit Store(const QList<QList<SoldLine>>& orders, int months = kSalesHistoryMonths)
    {
        fake.setClockScale(0);
        fake.setBudget(2000, 100);
        const QStringList variantIds = [&] {
            QStringList ids;
            for (int p = 0; p < 500; ++p)
                ids.append(fake.product(fake.addProduct(QStringLiteral("Bottle %1").arg(p), {"24.99"})).variantIds[0]);
            return ids;
        }();
        const QDateTime first = CalendarDays::addMonths(kNow, -months).toUTC();
        const qint64 span = first.secsTo(kNow.toUTC());
        for (int i = 0; i < orders.size(); ++i) {
            fakes::FakeShopifyStore::Order order;
            order.createdAt = first.addSecs(span * i / orders.size()).toString(Qt::ISODate);
            qint64 pence = 0;
            for (const SoldLine& sold : orders[i]) {
                fakes::FakeShopifyStore::OrderLine line;
                line.title = QStringLiteral("Bottle");
                line.variantId = variantIds[qHash(sold.variantId) % variantIds.size()];
                line.quantity = sold.quantity;
                line.price = QString::number(sold.price, 'f', 2);
                pence += qint64(sold.price * 100 + 0.5) * sold.quantity;
                order.lines.append(line);
            }
            order.totalPrice = QString::number(double(pence) / 100, 'f', 2);
            order.tags = {i % 3 ? QStringLiteral("pos-sale") : QStringLiteral("bar-tab")};
            fake.addOrder(order, QString());
        }
        ShopifyTransport transport;
        transport.baseUrl = fake.baseUrl();
        transport.sleep = [this](std::chrono::milliseconds d) -> QCoro::Task<> {
            waitedMs += double(d.count());
            fake.advanceClock(double(d.count()));
            co_return;
        };
        api = std::make_shared<ShopifySalesApi>(
            std::make_shared<ShopifyClient>(fake.domain(), fake.accessToken(), ShopifyClient::kApiVersion, transport));
    }

    template <typename Read>
    Fill fill(Read read)
    {
        fake.clearLog();
        QElapsedTimer timer;
        timer.start();
        read(*api);
        Fill f;
        f.wallSeconds = double(timer.elapsed()) / 1000;
        f.requests = fake.operations().size();
        f.waitedSeconds = waitedMs / 1000;
        return f;
    }
};

QDate fillStart() { return incrementalFetchFrom(std::nullopt, kNow).date(); }

// The requests the channel read would make at 4 orders a page, each with its 50 lines.
qsizetype requestsAtFourAPage()
{
    QMap<QString, qsizetype> byMonth;
    const QDateTime first = CalendarDays::addMonths(kNow, -kSalesHistoryMonths).toUTC();
    const qint64 span = first.secsTo(kNow.toUTC());
    for (int i = 0; i < kOrders; ++i)
        ++byMonth[first.addSecs(span * i / kOrders).toString(QStringLiteral("yyyy-MM"))];
    qsizetype requests = 0;
    for (const qsizetype orders : byMonth)
        requests += (orders + 3) / 4;
    return requests;
}

QMap<QDateTime, DailyChannelSales> makeChannelCache()
{
    QMap<QDateTime, DailyChannelSales> days;
    QDateTime day = CalendarDays::dayOf(kNow);
    for (int i = 0; i < kCacheDays; ++i, day = CalendarDays::addDays(day, -1)) {
        DailyChannelSales s;
        s.online = 120.37 + i % 97;
        s.shopifyPos = i % 5 ? 0 : 12.5;
        s.barTab = 310.25 + i % 31;
        s.posSale = 845.1 + i % 53;
        s.appOther = i % 7 ? 0 : 4.99;
        s.appZeroedUnits = i % 4;
        s.customSaleRevenue = 23.5 + i % 11;
        s.customSaleOrders = i % 3;
        s.cogs = 702.33 + i % 71;
        s.cogsEstimated = 101.2 + i % 13;
        s.costedUnits = 140 + i % 37;
        s.uncostedUnits = i % 9;
        days.insert(day, s);
    }
    return days;
}

template <typename Work>
double medianMs(Work work)
{
    std::vector<double> samples;
    for (int r = 0; r < kRuns; ++r)
        samples.push_back(bench::timedMs(work));
    return bench::percentile(samples, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Catalogue catalogue = bench::partlyCostedCatalogue(kProducts);
    const QList<QList<SoldLine>> orders = makeOrders(catalogue, kOrders);
    qsizetype lines = 0;
    for (const QList<SoldLine>& order : orders)
        lines += order.size();
    std::printf("Daily sales histories: %d orders over 24 months, %lld lines; budget 2,000 points, 100 a second\n",
        kOrders, static_cast<long long>(lines));

    const ChannelCosts costs(catalogue, BarIdentity::builtIn(), BarPricingConfig());
    const Fill totals = Store(orders).fill([](ShopifySalesApi& api) {
        bench::keep(test::await(api.fetchDailySalesByDate(fillStart(), kNow.date()), 3'600'000).size());
    });
    const Fill channels = Store(orders).fill([&](ShopifySalesApi& api) {
        bench::keep(test::await(api.fetchDailySalesByChannel(fillStart(), kNow.date(), costs.lookup()), 3'600'000).size());
    });
    std::printf("  first fill, daily totals      %6lld requests %8.0f s waited %6.1f s here\n",
        static_cast<long long>(totals.requests), totals.waitedSeconds, totals.wallSeconds);
    std::printf("  first fill, sales by channel  %6lld requests %8.0f s waited %6.1f s here\n",
        static_cast<long long>(channels.requests), channels.waitedSeconds, channels.wallSeconds);
    std::printf("  the channel fill: %.1fx the totals' requests (at 4 orders a page it would be %lld, %.1fx),"
                " %.1fx their waits\n",
        double(channels.requests) / double(totals.requests), static_cast<long long>(requestsAtFourAPage()),
        double(requestsAtFourAPage()) / double(totals.requests),
        channels.waitedSeconds / std::max(totals.waitedSeconds, 1e-9));

    {
        const QList<QList<SoldLine>> threeYears = makeOrders(catalogue, kThreeYearOrders);
        Store store(threeYears, kThreeYearMonths);
        store.fake.answerOnOwnThread();
        const QDate start = CalendarDays::addMonths(kNow, -kThreeYearMonths).date();
        test::EventLoopGaps gaps;
        qsizetype days = 0;
        const Fill fill = store.fill([&](ShopifySalesApi& api) {
            gaps.start();
            days = test::await(api.fetchDailySalesByChannel(start, kNow.date(), costs.lookup()), 3'600'000).size();
            gaps.stop();
        });
        std::printf("  three years, %d orders, the store on its own thread: first fill by channel %lld requests,"
                    " %lld days, %.1f s here, longest event-loop gap %.2f ms (goal ≤ 50 ms)\n",
            kThreeYearOrders, static_cast<long long>(fill.requests), static_cast<long long>(days), fill.wallSeconds,
            gaps.longestMs());
    }

    const QByteArray text = encodeDailyChannelSales(makeChannelCache());
    const double parseMs = medianMs([&] { bench::keep(QJsonDocument::fromJson(text).object().size()); });
    const double loadMs = medianMs([&] { bench::keep(decodeDailyChannelSales(text).size()); });
    std::printf("  channel cache of %d days (%lld bytes): loaded in %.2f ms, a plain parse %.2f ms: %.2fx\n", kCacheDays,
        static_cast<long long>(text.size()), loadMs, parseMs, loadMs / parseMs);

    QList<std::pair<std::optional<QString>, double>> sold;
    QHash<QString, double> plain;
    for (const ProductRecord& product : catalogue) {
        for (const ProductVariant& variant : product->variants)
            plain.insert(variant.id, variant.unitCost.value_or(0));
    }
    for (const QList<SoldLine>& order : orders) {
        for (const SoldLine& line : order)
            sold.append({line.variantId, line.price});
    }
    const CostLookup lookup = costs.lookup();
    const double costMs = medianMs([&] {
        double sum = 0;
        for (const auto& [variant, price] : sold)
            sum += lookup(variant, price).value_or(UnitCost{}).cost;
        bench::keep(sum);
    });
    const double hashMs = medianMs([&] {
        double sum = 0;
        for (const auto& [variant, price] : sold)
            sum += plain.value(*variant);
        bench::keep(sum);
    });
    const double buildMs = medianMs([&] { bench::keep(ChannelCosts(catalogue, BarIdentity::builtIn(), BarPricingConfig())); });
    std::printf("  costs of %lld lines over %lld variants: %.2f ms, a plain hash pass %.2f ms: %.2fx"
                " (the look-up built in %.1f ms)\n",
        static_cast<long long>(sold.size()), static_cast<long long>(plain.size()), costMs, hashMs, costMs / hashMs, buildMs);
    return 0;
}
