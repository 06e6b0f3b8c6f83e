// Supplier due diligence over 2,000 stock suppliers and 60,000 recorded checks (30 per
// supplier over the three registers, spread over two years): the latest checks and the
// sorted compliance list beside one plain pass over the checks (goal: at most 3×); the
// register's counts and one filter beside one plain pass over the list reading each
// latest check's time (goal: at most 2×); both reference scanners over 10,000 invoice
// lines beside one pass of a compiled pattern (goal: at most 3×); and the longest
// event-loop gap while the register's 2,000 rows are laid out (a batch at a time, as
// the screen does) and scrolled through (goal: under 50 ms). Medians of 9 rounds, each
// measured in turn with its floor so that a busy machine slows both alike. Figures are
// reported, never enforced. Local times are converted with the zone file loaded once,
// as the application runs.
#include "bench_figures.h"
#include "platform/local_time_zone.h"
#include "screens/suppliers/due_diligence_rows.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "synthetic_due_diligence.h"
#include "utils/suppliers/due_diligence_register.h"
#include "utils/suppliers/reference_scanners.h"
#include "utils/suppliers/supplier_compliance.h"

#include <QApplication>
#include <QListView>
#include <QRegularExpression>
#include <QScrollBar>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kSuppliers = 2'000;
constexpr int kChecksPerSupplier = 30;
constexpr int kInvoiceLines = 10'000;
constexpr int kRounds = 9;

QStringList invoiceLinesOf()
{
    QStringList lines;
    lines.reserve(kInvoiceLines);
    for (int i = 0; i < kInvoiceLines; ++i) {
        switch (i % 5) {
        case 0:
            lines << QStringLiteral("%1 x Highland Single Malt 70cl  @ 32.50  %2.00").arg(i % 12 + 1).arg(i % 400);
            break;
        case 1:
            lines << QStringLiteral("Customer account no. %1, bill to Kestrel Spirits").arg(500000 + i);
            break;
        case 2:
            lines << QStringLiteral("Delivery note %1 dated 01/03/2025, pallet %2").arg(i).arg(i % 17);
            break;
        case 3:
            lines << QStringLiteral("Carriage and packing, invoice ref INV-%1").arg(900000 + i);
            break;
        default:
            lines << QStringLiteral("Sub-total %1.45  VAT at 20%  %2.29").arg(i).arg(i / 5);
            break;
        }
    }
    // The references themselves, near the end of the document.
    lines << QStringLiteral("VAT Reg No: GB 220 4302 31") << QStringLiteral("AWRS URN: XK AW0000 0123456");
    return lines;
}

void report(const char* what, const std::vector<double>& work, const std::vector<double>& floor, double goal)
{
    const double ratio = bench::percentile(work, 0.5) / std::max(bench::percentile(floor, 0.5), 1e-6);
    std::printf("%-36s %8.2f ms, floor %7.2f ms (%.2f×, goal ≤ %.0f×)\n", what, bench::percentile(work, 0.5),
        bench::percentile(floor, 0.5), ratio, goal);
}

// The longest gap while the list is scrolled from top to bottom, a page at a time,
// each step painted before the next.
double scrollGapMs(const QList<SupplierCompliance>& list, const QDateTime& now)
{
    QListView view;
    suppliers::DueDiligenceRowModel model;
    suppliers::DueDiligenceRowDelegate delegate;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setLayoutMode(QListView::Batched);
    view.setBatchSize(100);
    view.resize(1100, 700);
    model.setRows(list, now);
    view.show();
    test::processUntil([&] { return view.isVisible(); });
    test::EventLoopGaps gaps;
    gaps.start();
    QScrollBar* bar = view.verticalScrollBar();
    test::processUntil([&] { return bar->maximum() > 0; });
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + view.viewport()->height());
        view.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    gaps.stop();
    return gaps.longestMs();
}

} // namespace

int main(int argc, char** argv)
{
    // Local times are converted as in the application, which loads the zone file once.
    platform::keepLocalTimeZoneLoaded();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDateTime now = QDateTime::currentDateTime();
    const QList<Supplier> suppliers = bench::syntheticSuppliers(kSuppliers);
    const QList<DueDiligenceCheck> checks = bench::syntheticChecks(suppliers, kChecksPerSupplier, now);
    const QStringList lines = invoiceLinesOf();
    const QRegularExpression digits(QStringLiteral("\\b\\d{9}\\b"));

    std::vector<double> listMs, checksFloorMs, registerMs, listFloorMs, scanMs, scanFloorMs;
    QList<SupplierCompliance> list;
    qint64 sink = 0;
    for (int round = 0; round < kRounds; ++round) {
        listMs.push_back(bench::timedMs([&] { list = complianceListOf(suppliers, latestChecksOf(checks), {}, now); }));
        checksFloorMs.push_back(bench::timedMs([&] {
            for (const DueDiligenceCheck& check : checks)
                sink += check.checkedAt.toMSecsSinceEpoch() + check.supplierId.size() + int(check.outcome);
        }));
        registerMs.push_back(bench::timedMs([&] {
            const RegisterTallies tallies = RegisterTallies::of(list, now, RegisterFilter::needsAction);
            sink += tallies.chips[1] + tallies.shown.size();
        }));
        listFloorMs.push_back(bench::timedMs([&] {
            for (const SupplierCompliance& entry : list) {
                for (CheckType type : kCheckTypes) {
                    if (const std::optional<DueDiligenceCheck>& check = entry.latestOf(type))
                        sink += check->checkedAt.toMSecsSinceEpoch() + int(check->outcome);
                }
            }
        }));
        scanMs.push_back(bench::timedMs([&] {
            sink += findVatNumber(lines, std::nullopt).has_value() + findAwrsUrn(lines).has_value();
        }));
        scanFloorMs.push_back(bench::timedMs([&] {
            for (const QString& line : lines)
                sink += digits.match(line).hasMatch();
        }));
    }
    std::printf("%d suppliers, %lld checks, %lld listed, %d invoice lines\n", kSuppliers, qint64(checks.size()),
        qint64(list.size()), kInvoiceLines);
    report("latest checks + sorted list", listMs, checksFloorMs, 3);
    report("register counts + filter", registerMs, listFloorMs, 2);
    report("both reference scanners", scanMs, scanFloorMs, 3);
    std::printf("%-36s %8.2f ms (goal < 50 ms)\n", "longest gap scrolling the register", scrollGapMs(list, now));
    return sink == 42 ? 1 : 0;
}
