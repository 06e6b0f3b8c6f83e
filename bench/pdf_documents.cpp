// Business documents built on the thread pool: (a) the stock-take report of 35,000
// items, every one with a difference, and (b) the order list of 1,000 orders, each
// beside a floor measured in the same run: the same texts drawn as plain lines with
// QPdfWriter, one after another down the page (goal: at most 3 times the floor). While
// each document is built the UI thread's event loop is watched; its longest gap is
// printed (goal: no gap over 50 ms).
#include "utils/export_service/document_formats.h"
#include "utils/export_service/pdf_theme.h"
#include "utils/orders/order_list_documents.h"
#include "utils/stock/stock_take_report.h"

#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "utils/orders/order_documents_fixture.h"
#include "utils/stock/stock_take_report_fixture.h"
#include "bench_figures.h"
#include "plain_pdf.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

using namespace ravelin;

namespace {

using bench::msSince;

constexpr int kItems = 35'000;
constexpr int kOrders = 1'000;

struct Timed {
    double ms = 0;
    double longestGapMs = 0;
    qsizetype bytes = 0;
};

Timed timeBuild(QCoro::Task<QByteArray> task)
{
    test::EventLoopGaps gaps;
    QElapsedTimer timer;
    gaps.start();
    timer.start();
    const QByteArray pdf = test::await(std::move(task), 600'000);
    Timed timed{msSince(timer), 0, pdf.size()};
    gaps.stop();
    timed.longestGapMs = gaps.longestMs();
    return timed;
}

void report(const char* name, const Timed& built, double floorMs)
{
    std::printf("  %s: %.0f ms (%lld bytes), plain lines %.0f ms: %.2fx (goal <= 3x); longest UI gap %.1f ms (goal <= 50 ms)\n",
        name, built.ms, static_cast<long long>(built.bytes), floorMs, built.ms / floorMs, built.longestGapMs);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    pdfTheme();
    std::printf("business documents on the thread pool\n");

    QList<StockTakeItem> items;
    QStringList stockTexts;
    for (int i = 0; i < kItems; ++i) {
        const qint64 expected = 1 + i % 12;
        StockTakeItem item = test::reportItem(QString::number(i), expected, expected + (i % 2 ? 1 : -1),
            StockTakeItemStatus::counted, i % 3 == 0);
        item.retailPrice = 24.99;
        item.unitCost = 11.37;
        items.append(item);
        stockTexts += {QString::number(i + 1), itemLabel(item.productTitle, item.variantTitle), *item.sku,
            QString::number(expected), QString::number(*item.countedQty), signedWhole(*item.countedQty - expected),
            QStringLiteral("£24.99"), QStringLiteral("£11.37")};
    }
    QElapsedTimer floor;
    floor.start();
    bench::plainPdf(stockTexts, 12);
    const double stockFloorMs = msSince(floor);
    const Timed stock = timeBuild(buildStockTakePdf(test::reportSession(), StockTakeItems(items), true, false, std::nullopt));
    report("stock-take report, 35,000 items", stock, stockFloorMs);

    QList<ShopifyOrder> orders;
    QStringList orderTexts;
    for (int i = 0; i < kOrders; ++i) {
        ShopifyOrder order = test::sampleOrder();
        order.name = QStringLiteral("#%1").arg(2000 + i);
        order.note = QStringLiteral("Gift wrap, please");
        orders.append(order);
        orderTexts += {order.name, order.displayFinancialStatus, order.displayFulfillmentStatus, QStringLiteral("31/03/2025"),
            QStringLiteral("Customer: Ann Smith / ann@example.com"), QStringLiteral("Ship to: ") + *order.shippingAddressLine,
            QStringLiteral("Bill to: ") + *order.billingAddressLine, QStringLiteral("Postage: Royal Mail Tracked 48 - GBP 4.95"),
            QStringLiteral("Note:"), *order.note, QStringLiteral("  Kestrel Gin - 70cl  x2  GBP 30.00"),
            QStringLiteral("Total: GBP 64.95")};
    }
    floor.restart();
    bench::plainPdf(orderTexts, 12);
    const double ordersFloorMs = msSince(floor);
    const Timed list = timeBuild(buildOrdersPdf(orders, QStringLiteral("Orders"), QDate(2025, 4, 2)));
    report("order list, 1,000 orders", list, ordersFloorMs);
    return 0;
}
