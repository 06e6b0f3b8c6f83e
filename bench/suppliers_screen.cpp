// The suppliers list over 500 suppliers with 50,000 catalogue rows, 10,000 invoices and
// 60,000 recorded checks, shown at 1280 × 800 offscreen:
// (a) the list's cards made again after a change of each source — its map made again
// (the product counts and price-list standings from one pass over the rows, the unpaid
// invoices from the register, the latest checks from the checks) and every card's view
// worked out from the maps, the parts of each card the change left alone kept from the
// list made before — after a change that keeps the maps (the suppliers, the search, the
// letter), and the first list made, with nothing kept, each beside a plain pass over the
// rows and the invoices that tallies each by its supplier into a hash, the least a list
// of per-supplier figures does; the change of every source beside the same pass over the
// checks too (goal: at most 3×);
// (b) the longest time the UI thread's event loop went without turning while the list
// is filled and laid out, then scrolled a screen at a time to the end (goal: under
// 50 ms);
// (c) the same while the invoices and then the catalogue change under the shown list,
// each change handled in one turn as the screen handles it (goal: under 50 ms).
// Each figure of (a) is the median of 9 rounds, its floor measured in the same round.
// Figures are reported, never judged.
#include "bench_figures.h"
#include "models/payables/invoice.h"
#include "platform/local_time_zone.h"
#include "providers/payables/supplier_payables_service.h"
#include "providers/suppliers/supplier_product_counts_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/supplier_card_list.h"
#include "screens/suppliers/supplier_cards.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_due_diligence.h"
#include "synthetic_supplier_catalogue.h"
#include "utils/pence.h"
#include "utils/suppliers/supplier_list_view.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <vector>

using namespace ravelin;
using suppliers::SupplierCardFigures;
using suppliers::SupplierCardView;

namespace {

constexpr int kSuppliers = 500;
constexpr int kRows = 50'000;
constexpr int kVariants = 40'000;
constexpr int kInvoices = 10'000;
constexpr int kChecksPerSupplier = 120;
constexpr int kRounds = 9;

struct Sources {
    QList<Supplier> suppliers;
    QList<SupplierProduct> rows;
    QList<Invoice> invoices;
    QList<DueDiligenceCheck> checks;
};

// The generated catalogue's rows spread over the suppliers, one in twenty archived
// rows left out as the active catalogue leaves them.
QList<SupplierProduct> rowsOf(const QList<Supplier>& suppliers)
{
    QList<SupplierProduct> rows = bench::syntheticSupplierCatalogue(kRows, kVariants);
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].supplierId = suppliers[(i * 7) % suppliers.size()].id;
    return rows;
}

// A register of invoices over the suppliers across the last year: a third paid, some
// part paid, the rest outstanding, due 30 days after their date.
QList<Invoice> invoicesOf(const QList<Supplier>& suppliers, const QDateTime& now)
{
    QList<Invoice> invoices;
    invoices.reserve(kInvoices);
    for (int i = 0; i < kInvoices; ++i) {
        const Supplier& supplier = suppliers[(i * 31) % suppliers.size()];
        const QDateTime dated = now.addDays(-(i % 365));
        Invoice invoice = Invoice::create({.invoiceDate = dated,
            .supplierId = supplier.id,
            .supplierName = supplier.name,
            .amount = 50 + i % 900 + 0.37,
            .dueDate = dated.addDays(30),
            .invoiceNumber = QStringLiteral("INV-%1").arg(100'000 + i)});
        invoice.status = i % 3 == 0 ? InvoiceStatus::paid : i % 7 == 0 ? InvoiceStatus::partiallyPaid : InvoiceStatus::outstanding;
        invoices << invoice;
    }
    return invoices;
}

QList<SupplierInvoice> shownInvoices(const QList<Invoice>& invoices)
{
    QList<SupplierInvoice> shown;
    shown.reserve(invoices.size());
    for (const Invoice& invoice : invoices)
        shown << supplierInvoiceOf(invoice);
    return shown;
}

// The catalogue's figures as the screen's providers make them: the rows tallied once,
// the product counts and standings read from the tallies.
void takeCatalogue(SupplierCardFigures& figures, const Sources& sources, const QDateTime& now)
{
    const QHash<QString, SupplierRowsTally> tallies = supplierRowsTallies(sources.rows);
    figures.productCounts = productCountsBySupplier(tallies);
    figures.standings = priceListStandings(tallies, now, sources.suppliers);
}

SupplierCardFigures figuresOf(const Sources& sources, const QDateTime& now)
{
    SupplierCardFigures figures;
    takeCatalogue(figures, sources, now);
    figures.outstanding = suppliers::outstandingBySupplier(shownInvoices(sources.invoices), now);
    figures.latestChecks = latestChecksOf(sources.checks);
    return figures;
}

// What the screen does from its maps: the stock suppliers listed, each card's view made
// by the screen's cards, which keep the parts of the last list they made that a change
// left alone.
QList<SupplierCardView> cardsOf(suppliers::SupplierCards& made, const QList<Supplier>& suppliers,
    const SupplierCardFigures& figures, const QDateTime& now)
{
    const SupplierListView view = supplierListView(suppliers, QString(), false, std::nullopt);
    return made.make(view.shown, figures, now);
}

void report(const char* what, const std::vector<double>& work, const std::vector<double>& floor,
    const char* floorName = "floor")
{
    const double ratio = bench::percentile(work, 0.5) / std::max(bench::percentile(floor, 0.5), 1e-6);
    std::printf("%-40s %8.2f ms, %s %7.2f ms (%.2f×, goal ≤ 3×)\n", what, bench::percentile(work, 0.5), floorName,
        bench::percentile(floor, 0.5), ratio);
}

// The list as the screen sets it up.
struct ShownList {
    QWidget window;
    suppliers::SupplierCardModel model;
    suppliers::SupplierCardDelegate delegate;
    suppliers::SupplierCardList* list = new suppliers::SupplierCardList(&model, &delegate, &window);

    ShownList()
    {
        window.resize(1280, 800);
        list->resize(window.size());
        window.show();
        test::processUntil([&] { return list->isVisible(); });
    }
    // Until the list is laid out and painted.
    void settle()
    {
        list->viewport()->repaint();
        QCoreApplication::processEvents();
    }
};

} // namespace

int main(int argc, char** argv)
{
    platform::keepLocalTimeZoneLoaded();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDateTime now = QDateTime::currentDateTime();
    Sources sources;
    sources.suppliers = bench::syntheticSuppliers(kSuppliers);
    sources.rows = rowsOf(sources.suppliers);
    sources.invoices = invoicesOf(sources.suppliers, now);
    sources.checks = bench::syntheticChecks(sources.suppliers, kChecksPerSupplier, now);
    // Held in the list's order, as the screen gets them.
    sources.suppliers = SuppliersNotifier::sorted(sources.suppliers);
    const SupplierCardFigures held = figuresOf(sources, now);

    suppliers::SupplierCards made;
    std::vector<double> freshMs, keptMs, catalogueMs, invoicesMs, checksMs, everyMs, floorMs, floorWithChecksMs;
    qint64 sink = 0;
    const auto plainPass = [&](bool checksToo) {
        QHash<QString, qint64> tally;
        for (const SupplierProduct& row : sources.rows)
            ++tally[row.supplierId];
        for (const Invoice& invoice : sources.invoices)
            tally[invoice.supplierId.value_or(QString())] += pence::fromPounds(invoice.invoiceAmount);
        if (checksToo) {
            for (const DueDiligenceCheck& check : sources.checks)
                ++tally[check.supplierId];
        }
        sink += tally.size();
    };
    for (int round = 0; round < kRounds; ++round) {
        floorMs.push_back(bench::timedMs([&] { plainPass(false); }));
        floorWithChecksMs.push_back(bench::timedMs([&] { plainPass(true); }));
        freshMs.push_back(bench::timedMs([&] {
            suppliers::SupplierCards first;
            sink += cardsOf(first, sources.suppliers, held, now).size();
        }));
        keptMs.push_back(bench::timedMs([&] { sink += cardsOf(made, sources.suppliers, held, now).size(); }));
        catalogueMs.push_back(bench::timedMs([&] {
            SupplierCardFigures figures = held;
            takeCatalogue(figures, sources, now);
            sink += cardsOf(made, sources.suppliers, figures, now).size();
        }));
        invoicesMs.push_back(bench::timedMs([&] {
            SupplierCardFigures figures = held;
            figures.outstanding = suppliers::outstandingBySupplier(shownInvoices(sources.invoices), now);
            sink += cardsOf(made, sources.suppliers, figures, now).size();
        }));
        checksMs.push_back(bench::timedMs([&] {
            SupplierCardFigures figures = held;
            figures.latestChecks = latestChecksOf(sources.checks);
            sink += cardsOf(made, sources.suppliers, figures, now).size();
        }));
        everyMs.push_back(bench::timedMs([&] { sink += cardsOf(made, sources.suppliers, figuresOf(sources, now), now).size(); }));
    }
    std::printf("%d suppliers, %d catalogue rows, %d invoices, %lld checks\n", kSuppliers, kRows, kInvoices,
        qint64(sources.checks.size()));
    report("cards made first from the held maps", freshMs, floorMs);
    report("cards from the held maps", keptMs, floorMs);
    report("cards after a catalogue change", catalogueMs, floorMs);
    report("cards after an invoices change", invoicesMs, floorMs);
    report("cards after a checks change", checksMs, floorMs);
    report("cards after every source changed", everyMs, floorWithChecksMs, "floor with the checks");

    ShownList shown;
    test::EventLoopGaps gaps;
    gaps.start();
    suppliers::SupplierCards screenCards;
    shown.list->showCards(cardsOf(screenCards, sources.suppliers, held, now));
    shown.settle();
    QScrollBar* bar = shown.list->verticalScrollBar();
    // Laid out a batch at a time until the last card has its place.
    const QModelIndex last = shown.model.index(shown.model.rowCount() - 1);
    const bool filled = test::processUntil([&] { return shown.list->visualRect(last).isValid(); });
    gaps.stop();
    const double fillGap = gaps.longestMs();
    gaps.start();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + shown.list->viewport()->height());
        shown.settle();
    }
    gaps.stop();
    std::printf("%-40s %8.2f ms (goal < 50 ms)%s\n", "longest gap filling the list", fillGap,
        filled ? "" : " (the last card was not laid out)");
    std::printf("%-40s %8.2f ms (goal < 50 ms)\n", "longest gap scrolling to the end", gaps.longestMs());

    // Changes under the shown list, each in one turn of the loop as the screen takes
    // them: an invoice paid, then a catalogue row archived.
    gaps.start();
    SupplierCardFigures figures = held;
    for (int change = 0; change < 10; ++change) {
        QTimer::singleShot(0, [&, change] {
            if (change % 2 == 0) {
                sources.invoices[change * 3 + 1].status = InvoiceStatus::paid;
                figures.outstanding = suppliers::outstandingBySupplier(shownInvoices(sources.invoices), now);
            } else {
                sources.rows.removeAt(change * 100);
                takeCatalogue(figures, sources, now);
            }
            shown.list->showCards(cardsOf(screenCards, sources.suppliers, figures, now));
        });
        shown.settle();
        shown.settle();
    }
    gaps.stop();
    std::printf("%-40s %8.2f ms (goal < 50 ms)\n", "longest gap on a change of a source", gaps.longestMs());
    return sink == 42 ? 1 : 0;
}
