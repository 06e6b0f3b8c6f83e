// The orders screen over 10,000 orders (three locations, one in eight split over two,
// one in twenty a tasting), offscreen at 1000 × 800. The floor is a plain scan of the
// loaded list in the same run: each fulfilment status compared with "UNFULFILLED"
// ignoring case. Reported: the work done once per loaded list (OrdersIndex), each
// rebuild of the shown list (filters, sort, grouping) as the median of 21 runs beside
// the scan's median (goal: at most 15 times the scan, under 50 ms), and the longest
// event-loop gap while the flat, the grouped and the opened flat list are scrolled a
// half page every 16 ms, beside the same scroll of a plain list view of 10,000 names
// (goal: under 50 ms).
#include "screens/orders/order_list_view.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "utils/orders/orders_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ravelin;

namespace {

// Makes one list of orders, times the work done on it, then scrolls widgets that show it, printing
// each figure as it is ready. The index timed for the loaded list is kept and serves both the
// rebuild cases and the scrolled views, so those steps must come after it. The scan's median is
// the yardstick for the rebuilds; the plain list's gap, taken before the orders list is given
// anything to show, is the yardstick for the scrolls. One flag gathers the verdict over both.
constexpr int kOrders = 10'000;
constexpr int kRuns = 21;
constexpr int kScrollSteps = 120;

// Every value follows from the order's number, with no randomness, so each run measures the same
// list.
QList<ShopifyOrder> syntheticOrders()
{
    const QStringList locations{"Shop", "Warehouse", "Brindle's Bar"};
    const QStringList fulfilment{"UNFULFILLED", "FULFILLED", "ON_HOLD", "partially_fulfilled", "", "open"};
    const QStringList financial{"PAID", "PENDING", "REFUNDED", "paid", "PARTIALLY_REFUNDED", ""};
    const QDateTime start(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    QList<ShopifyOrder> orders;
    orders.reserve(kOrders);
    for (int i = 0; i < kOrders; ++i) {
        ShopifyOrder order;
        order.id = QStringLiteral("gid://shopify/Order/%1").arg(i);
        order.name = QStringLiteral("#%1").arg(10000 + i);
        order.email = QStringLiteral("customer%1@example.com").arg(i);
        // 7919 shares no factor with 10,000, so each order gets a slot of its own, out of date
        // order: order 1 takes slot 7919, order 2 slot 5838. That leaves the date sort real work.
        // The last slot, 9,999 × 3,137 s, is about 363 days on, so all dates fall in 2025.
        order.createdAt = start.addSecs(3137LL * ((i * 7919) % kOrders));
        order.displayFulfillmentStatus = fulfilment[i % fulfilment.size()];
        // Dividing by 3 first keeps the payment status from moving in step with the fulfilment
        // status: orders 0, 1 and 2 are all PAID but have three different fulfilment statuses.
        order.displayFinancialStatus = financial[(i / 3) % financial.size()];
        order.totalPrice = QStringLiteral("42.50");
        order.closed = i % 11 == 0;
        // One order in 17 has no location at all, so grouping and the location filter meet that
        // case too.
        if (i % 17 != 0) {
            order.fulfillmentLocationName = locations[i % locations.size()];
            order.fulfillmentLocationNames = {*order.fulfillmentLocationName};
            if (i % 8 == 0)
                order.fulfillmentLocationNames.append(locations[(i + 1) % locations.size()]);
        }
        order.openFulfillmentOrderIds = {QStringLiteral("gid://shopify/FulfillmentOrder/%1").arg(i)};
        for (int l = 0; l < 2; ++l) {
            OrderLineItem line;
            line.title = QStringLiteral("Kestrel Gin %1").arg(l);
            line.quantity = 1 + l;
            line.price = QStringLiteral("30.00");
            line.productType = i % 20 == 0 && l == 0 ? QStringLiteral("Tasting Event") : QStringLiteral("Gin");
            order.lineItems.append(line);
        }
        orders.append(order);
    }
    return orders;
}

// Needs at least one run. The middle of the sorted times is taken, index 10 of 21 or 2 of 5, so a
// few slow runs don't move the figure.
double medianMs(const std::function<void()>& work, int runs = kRuns)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Scrolls the view down a half page every 16 ms; the longest event-loop gap.
double scrollGap(QAbstractItemView* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    // Lets the jump back to the top be laid out and painted before the gaps are watched, so only
    // the scrolling is measured.
    test::processFor(100);
    test::EventLoopGaps gaps;
    gaps.start();
    for (int step = 0; step < kScrollSteps; ++step) {
        // The bar clamps its value, so steps past the end leave the view at the bottom.
        bar->setValue(bar->value() + view->viewport()->height() / 2);
        test::processFor(16);
    }
    gaps.stop();
    return gaps.longestMs();
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const auto loaded = std::make_shared<const QList<ShopifyOrder>>(syntheticOrders());

    // Collects results from the timed work so that the compiler can't drop it as unused.
    int sink = 0;
    const double scan = medianMs([&] {
        for (const ShopifyOrder& order : *loaded)
            sink += order.displayFulfillmentStatus.compare(QLatin1String("UNFULFILLED"), Qt::CaseInsensitive) == 0;
    });
    std::shared_ptr<const OrdersIndex> index;
    // Five runs are enough for this heavier step. The index of the last run is the one used from
    // here on; from the second run, the time includes letting go of the one before.
    const double once = medianMs([&] { index = std::make_shared<const OrdersIndex>(loaded); }, 5);
    std::printf("orders screen, %d orders: plain scan %.3f ms; once per loaded list %.1f ms (%.1fx the scan)\n", kOrders,
        scan, once, once / scan);

    struct Case {
        const char* name;
        OrdersFilter filter;
        std::optional<OrderDateRange> range;
    };
    OrdersFilter all;
    all.status = OrderFilter::all;
    OrdersFilter grouped = all;
    grouped.groupByLocation = true;
    // The status is left at its default, as in the first case, so this case stacks every other
    // filter on it.
    OrdersFilter narrowed;
    narrowed.dateSort = DateSort::dateAsc;
    narrowed.hideSettled = true;
    narrowed.hideTastings = true;
    narrowed.locationFilter = QStringLiteral("Shop");
    const std::vector<Case> cases{
        {"unfulfilled, newest first", {}, std::nullopt},
        {"all, newest first", all, std::nullopt},
        {"all, grouped by location", grouped, std::nullopt},
        {"one location, active, no tastings, oldest first, a quarter", narrowed,
            OrderDateRange{QDate(2025, 4, 1), QDate(2025, 6, 30)}},
    };
    bool within = true;
    for (const Case& c : cases) {
        const double rebuild = medianMs([&] { sink += int(index->view(c.filter, c.range).shown.size()); });
        const double ratio = rebuild / std::max(scan, 1e-6);
        within = within && ratio <= 15 && rebuild < 50;
        std::printf("  rebuild, %-58s %7.3f ms  %5.1fx the scan (goal at most 15x, under 50 ms)\n", c.name, rebuild, ratio);
    }

    state::ProviderContainer container;
    QWidget window;
    window.resize(1000, 800);
    QStringList names;
    for (const ShopifyOrder& order : *loaded)
        names.append(order.name);
    QStringListModel plainModel(names);
    auto* plain = new QListView(&window);
    plain->setModel(&plainModel);
    plain->setGeometry(0, 0, 1000, 800);
    auto* list = new orders::OrderListView(container, &window, &window);
    list->setGeometry(0, 0, 1000, 800);
    window.show();
    test::processFor(200);

    // Both lists cover the same area of the window, so the one being measured has to be on top to
    // be painted.
    plain->raise();
    const double floor = scrollGap(plain);
    plain->hide();
    list->raise();
    // Filling the list is given 200 ms of its own before scrollGap starts watching, so that the
    // gap is that of scrolling alone.
    const auto scrolled = [&](const char* name, const OrdersFilter& filter, bool open) {
        list->setExpandAll(open);
        list->setView(index, index->view(filter, std::nullopt));
        test::processFor(200);
        const double gap = scrollGap(list);
        within = within && gap < 50;
        std::printf("  scrolling the %-22s longest event-loop gap %6.1f ms  %5.1fx the plain list's %.1f ms (goal under "
                    "50 ms)\n",
            name, gap, gap / std::max(floor, 0.001), floor);
    };
    scrolled("flat list,", all, false);
    scrolled("grouped list,", grouped, false);
    scrolled("opened flat list,", all, true);
    std::printf("  %s\n", within ? "within the goals" : "OUTSIDE the goals");
    // The sum only grows from 0, so the exit code is 0 even when a goal is missed; the verdict is
    // in the printed text.
    return sink == -1 ? 2 : 0;
}
