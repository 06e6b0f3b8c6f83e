// The online store's orders as the application reads them, on a fake store of 250 and
// of 5,000 orders (one in fifty on hold) with the standard plan's budget (2,000 points,
// 100 a second) on a clock 100 times real time: the orders list (the 250 newest with
// those on hold, as ordersProvider loads it for the orders screen's tiles) and
// the Orders badge (the count of orders to fulfil), in the same run: requests, points
// charged and time on the store's clock. Beside them, what an order action reads once
// its own store calls are done: its order again, whole (goals: the list at most twice
// its floor, the requests its two reads take in pages as full as the store's cost cap
// allows for the order node it reads, and an action at most 1).
#include "fakes/fake_shopify_store.h"
#include "providers/orders/orders_providers.h"
#include "services/online_store/shopify_client.h"
#include "services/orders/shopify_orders_api.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>

using namespace ravelin;

namespace {

constexpr std::array kSizes{250, 5'000};
constexpr double kClockScale = 100;
constexpr double kBudget = 2000;
constexpr double kRestoreRate = 100;

struct Run {
    qsizetype requests = 0;
    double points = 0;
    double seconds = 0; // on the store's clock
    qsizetype orders = 0;
};

// A fresh store of `count` orders for each read, so no read inherits another's budget.
struct Store {
    fakes::FakeShopifyStore fake;
    std::shared_ptr<ShopifyOrdersApi> api;
    QString newest;
    int held = 0;

    explicit Store(int count)
    {
        fake.setClockScale(kClockScale);
        fake.setBudget(kBudget, kRestoreRate);
        const QString shop = fake.addLocation("Shop");
        const QDateTime start(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < count; ++i) {
            fakes::FakeShopifyStore::Order order;
            order.createdAt = start.addSecs(600LL * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
            order.email = QStringLiteral("customer%1@example.com").arg(i);
            order.totalPrice = QStringLiteral("42.50");
            if (i % 3 == 0)
                order.displayFulfillmentStatus = QStringLiteral("FULFILLED");
            const QString id = fake.addOrder(order, shop);
            newest = id;
            if (i % 50 == 7) {
                fake.fulfillmentOrder(fake.order(id).fulfillmentOrderIds[0]).status = QStringLiteral("ON_HOLD");
                ++held;
            }
        }
        ShopifyTransport transport;
        transport.baseUrl = fake.baseUrl();
        transport.sleep = [](std::chrono::milliseconds d) -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(d.count() / kClockScale) + 1));
        };
        api = std::make_shared<ShopifyOrdersApi>(
            std::make_shared<ShopifyClient>(fake.domain(), fake.accessToken(), ShopifyClient::kApiVersion, transport));
    }

    Run time(const std::function<QCoro::Task<qsizetype>(std::shared_ptr<ShopifyOrdersApi>)>& read)
    {
        fake.clearLog();
        const double before = fake.chargedPoints();
        QElapsedTimer timer;
        timer.start();
        Run run;
        run.orders = test::await(read(api), 3'600'000);
        run.seconds = timer.elapsed() / 1000.0 * kClockScale;
        run.requests = fake.operations().size();
        run.points = fake.chargedPoints() - before;
        return run;
    }
};

QCoro::Task<qsizetype> wholeList(std::shared_ptr<ShopifyOrdersApi> api)
{
    const QList<ShopifyOrder> orders = co_await fetchRecentAndHeldOrders(std::move(api));
    co_return orders.size();
}

QCoro::Task<qsizetype> actionRead(std::shared_ptr<ShopifyOrdersApi> api, QString id)
{
    const ShopifyOrder whole = co_await api->getOrder(id);
    co_return whole.id.isEmpty() ? 0 : 1;
}

QCoro::Task<qsizetype> badgeCount(std::shared_ptr<ShopifyOrdersApi> api)
{
    co_return co_await api->countOrders(OrdersToFulfilNotifier::kSearch);
}

// The fewest requests the list can take: its two reads (the newest orders, those on
// hold) in pages as full as the store's cost cap allows for the order node it reads.
int listFloor(int count, int held)
{
    const int perPage = ShopifyOrdersApi::ordersFitting(ShopifyOrdersApi::kListOrderCost);
    const auto pages = [perPage](int orders) { return std::max(1, (orders + perPage - 1) / perPage); };
    return pages(std::min(count, OrdersNotifier::kListLimit)) + pages(std::min(held, OrdersNotifier::kListLimit));
}

void print(const char* what, const Run& run)
{
    std::printf("      %-34s %5lld requests %8.0f points %8.1f s  (%lld orders)\n", what, static_cast<long long>(run.requests),
        run.points, run.seconds, static_cast<long long>(run.orders));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("The reads of the online store's orders (budget 2,000 points, 100 a second, clock x%.0f):\n",
        kClockScale);
    for (const int count : kSizes) {
        std::printf("  %d orders:\n", count);
        Store listed(count);
        const Run whole = listed.time(wholeList);
        const int floor = listFloor(count, listed.held);
        const Run badge = Store(count).time(badgeCount);
        Store acted(count);
        const Run action = acted.time([id = acted.newest](std::shared_ptr<ShopifyOrdersApi> api) {
            return actionRead(std::move(api), id);
        });
        print("list, as the orders screen reads it", whole);
        print("badge, the store's count", badge);
        print("after an action, its order whole", action);
        std::printf("      the list %.2f requests per 250 listed; its floor at %d points an order %d requests, %.2f per 250 "
                    "listed: %.2fx (goal at most 2x: %s); an action %lld (goal at most 1)\n",
            double(whole.requests) * 250.0 / double(std::max<qsizetype>(whole.orders, 1)), ShopifyOrdersApi::kListOrderCost,
            floor, double(floor) * 250.0 / double(std::max<qsizetype>(whole.orders, 1)),
            double(whole.requests) / double(floor), whole.requests <= 2 * floor ? "met" : "missed",
            static_cast<long long>(action.requests));
        std::printf("      the badge %.3f of the list's requests, %.3f of its time\n",
            double(badge.requests) / double(whole.requests), badge.seconds / std::max(whole.seconds, 1e-9));
    }
    return 0;
}
