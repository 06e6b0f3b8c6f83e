// Purchase orders: (a) the list of 5,000 orders (sorted newest first, filtered and made
// into cards), all of them and the sent ones alone, each beside a plain sort of the same
// orders by their creation time (goal: at most 3 times the floor); (b) a 60-line order's
// PDF beside the reorder list's PDF of the same rows (goal: at most 1.5 times).
#include "utils/purchasing/purchase_order_cards.h"
#include "utils/purchasing/purchasing_documents.h"

#include "bench_figures.h"
#include "support/wait.h"

#include <QGuiApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

using namespace ravelin;

namespace {

// Seeded orders and a matching supplier list feed two timed comparisons, the card list first and
// the PDFs second. Every run in a loop times the floor and the work one after the other, so a busy
// spell on the machine tends to weigh on both, and the collected samples go to bench::reportRatio
// with the goal as a multiple of the floor.
constexpr int kOrders = 5'000;
constexpr int kRuns = 9;

QList<SupplierOrder> benchOrders()
{
    // The fixed seed gives the same orders on every run; adding or reordering draws changes all
    // that follow.
    QRandomGenerator random(78);
    QList<SupplierOrder> orders;
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
    for (int i = 0; i < kOrders; ++i) {
        QList<SupplierOrderLine> lines;
        // The bound is drawn again at each test: l = 0 always passes and l = 8 never does, so an
        // order has one to eight lines.
        for (int l = 0; l < 1 + int(random.bounded(8)); ++l)
            lines.append({std::nullopt, QStringLiteral("v%1").arg(l), QStringLiteral("Product %1").arg(l), std::nullopt,
                std::nullopt, 1 + int(random.bounded(6)), 10.0 + random.bounded(90), 6});
        // 30,000,000 seconds is about 347 days, so creation times fall within 2024 in no order,
        // which leaves the sorts real work.
        SupplierOrder order = SupplierOrder::create(lines, QStringLiteral("s%1").arg(random.bounded(40)),
            start.addSecs(qint64(random.bounded(30'000'000))), QStringLiteral("Ref %1").arg(i));
        order.status = SupplierOrderStatus(random.bounded(4));
        orders.append(order);
    }
    return orders;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QList<SupplierOrder> orders = benchOrders();
    QList<Supplier> suppliers;
    // Ids s0 to s39 cover every supplier id benchOrders can draw; keep this count in step with its
    // bounded(40).
    for (int s = 0; s < 40; ++s) {
        Supplier supplier;
        supplier.id = QStringLiteral("s%1").arg(s);
        supplier.name = QStringLiteral("Supplier %1").arg(s);
        suppliers.append(supplier);
    }
    std::vector<double> all, sent, sortFloor;
    for (int run = 0; run < kRuns; ++run) {
        sortFloor.push_back(bench::timedMs([&] {
            // QList shares its data until begin() detaches it, so the floor includes copying the
            // 5,000 orders, and the source stays unsorted for the next run.
            QList<SupplierOrder> copy = orders;
            std::stable_sort(copy.begin(), copy.end(),
                [](const SupplierOrder& a, const SupplierOrder& b) { return a.createdAt > b.createdAt; });
            bench::keep(copy);
        }));
        all.push_back(bench::timedMs([&] { bench::keep(purchaseOrderCards(orders, suppliers, std::nullopt)); }));
        sent.push_back(bench::timedMs([&] { bench::keep(purchaseOrderCards(orders, suppliers, SupplierOrderStatus::sent)); }));
    }
    bench::reportRatio("purchase orders list (5,000, all)", all, sortFloor, 3.0);
    // The sent-only list is held against the same full sort of all 5,000 orders.
    bench::reportRatio("purchase orders list (5,000, sent only)", sent, sortFloor, 3.0);

    SupplierOrder long_ = orders.first();
    long_.lines.clear();
    for (int l = 0; l < 60; ++l)
        long_.lines.append({std::nullopt, QStringLiteral("v"), QStringLiteral("Product %1").arg(l), std::nullopt,
            QStringLiteral("C%1").arg(l), 2, 90.0, 6});
    // Taken from the finished order, so both PDFs carry the same 60 lines.
    const QList<ReorderRow> rows = reorderRowsOf(long_);
    const OrderSender shop{QStringLiteral("The Spirit Shop"), QStringLiteral("1 High Street\nAnytown AB1 2CD")};
    std::vector<double> pdf, pdfFloor;
    for (int run = 0; run < kRuns; ++run) {
        pdfFloor.push_back(bench::timedMs([&] { bench::keep(test::await(buildReorderPdf(long_.createdAt, rows, std::nullopt))); }));
        pdf.push_back(bench::timedMs([&] { bench::keep(test::await(buildSupplierOrderPdf(long_, std::nullopt, shop))); }));
    }
    bench::reportRatio("purchase order PDF (60 lines) beside the reorder PDF", pdf, pdfFloor, 1.5);
    return 0;
}
