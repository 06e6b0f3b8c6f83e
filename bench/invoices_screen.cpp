// The invoices screens of a busy shop on the embedded store: 10,000 invoices of 300
// suppliers, 2,000 of them open and 8,000 paid.
// (a) A search keystroke on the invoices list (its three tabs filtered and shown) beside
// a plain scan of the lowered supplier names (goal: at most 3×), and the longest the
// window's event loop waits while the 8,000 paid cards are scrolled to their end (goal:
// no gap over 50 ms).
// (b) The aged report of the 2,000 open invoices beside a plain pass putting each one's
// pence in its bucket (goal: at most 2×).
// (c) A historic import's preview of 2,000 rows over 20,000 bank lines (the available
// lines indexed, the automatic match, the counts and every row's candidates) beside one
// hash-map pass of the rows over the lines by pence (goal: at most 3×).
// Medians of the rounds, each measured in turn with its floor. Figures are reported,
// never enforced.
#include "bench_device.h"
#include "bench_documents.h"
#include "bench_figures.h"
#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "platform/document_store/write_batch.h"
#include "platform/local_time_zone.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "screen_scroll.h"
#include "screens/finance/invoices/invoice_list_view.h"
#include "screens/finance/invoices/invoices_screen.h"
#include "state/provider_container.h"
#include "support/wait.h"
#include "utils/payables/ap_aging.h"
#include "utils/payables/invoice_import_matching.h"
#include "utils/pence.h"

#include <QApplication>
#include <QTabBar>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kInvoices = 10'000;
constexpr int kOpen = 2'000;
constexpr int kSuppliers = 300;
constexpr int kImportRows = 2'000;
constexpr int kBankLines = 20'000;
constexpr int kRounds = 21;
const QString kStoreId = QStringLiteral("bench_store");
const QDateTime kToday(QDate(2025, 6, 2), QTime(10, 0));

QString storePath(const QString& rest) { return QStringLiteral("stores/") + kStoreId + u'/' + rest; }

QString supplierOf(int i) { return QStringLiteral("Supplier %1 Spirits").arg(i % kSuppliers); }

} // namespace

int main(int argc, char** argv)
{
    platform::keepLocalTimeZoneLoaded();
    QApplication app(argc, argv);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    state::ProviderContainer container(bench::signedInDevice(home, boxes, kStoreId));
    const std::shared_ptr<platform::DocumentStore> store = container.read(documentStoreProvider);

    QList<std::pair<QString, QVariantMap>> documents;
    for (int i = 0; i < kInvoices; ++i) {
        Invoice invoice = Invoice::create({.invoiceDate = kToday.addDays(-(i % 400)), .supplierId = QStringLiteral("s%1").arg(i % kSuppliers),
            .supplierName = supplierOf(i), .amount = 50.0 + i % 500, .invoiceNumber = QStringLiteral("INV-%1").arg(i)});
        invoice.id = QStringLiteral("inv%1").arg(i, 5, 10, QLatin1Char('0'));
        if (i < kOpen) {
            invoice.dueDate = kToday.addDays(30 - i % 120);
        } else {
            invoice.status = InvoiceStatus::paid;
            invoice.paidAt = invoice.invoiceDate.addDays(10);
            invoice.bankLinked = i % 3 != 0;
        }
        documents.append({storePath(QStringLiteral("invoices/") + invoice.id), invoice.toMap()});
    }
    bench::writeAll(*store, documents);
    const InvoicesNotifier& live = container.notifier(invoicesProvider);
    if (!test::processUntil([&] { return live.state().size() == kInvoices; }, 120'000)) {
        std::printf("the list never arrived\n");
        return 1;
    }
    std::printf("%d invoices (%d open) of %d suppliers on the embedded store\n", kInvoices, kOpen, kSuppliers);

    // (a) A keystroke on the list, and scrolling the paid cards.
    QWidget window;
    window.resize(1100, 800);
    auto* screen = new payables::FinanceInvoicesScreen(container, &window);
    screen->resize(1100, 800);
    window.show();
    test::processFor(50);
    std::vector<QString> lowered;
    for (const Invoice& invoice : live.state())
        lowered.push_back(invoice.supplierName.toLower());
    const QStringList typed = {"s", "su", "sup", "supp", "suppl", "supplie", "supplier", "supplier 1", "supplier 12"};
    std::vector<double> keystrokes;
    std::vector<double> scans;
    for (int round = 0; round < kRounds; ++round) {
        const QString text = typed[round % typed.size()];
        keystrokes.push_back(bench::timedMs([&] { screen->setSearch(text); }));
        scans.push_back(bench::timedMs([&] {
            int kept = 0;
            for (const QString& name : lowered)
                kept += name.contains(text) ? 1 : 0;
            bench::keep(kept);
        }));
    }
    bench::reportRatio("search keystroke, three tabs shown", keystrokes, scans, 3);
    screen->setSearch(QString());
    screen->tabBar()->setCurrentIndex(payables::FinanceInvoicesScreen::paidTab);
    test::processFor(50);
    const bench::ScreenScroll scrolled = bench::scrollToEnd(screen->tabList(payables::FinanceInvoicesScreen::paidTab));
    std::printf("%-44s %9.2f ms over %d screens%s (goal ≤ 50 ms)\n", "longest gap scrolling 8,000 paid cards",
        scrolled.longestGapMs, scrolled.screens, scrolled.reached ? "" : ", end not reached");

    // (b) The aged report.
    const QList<Invoice> open = live.outstanding().toList();
    const OpenBalances balances = container.read(openBalancesProvider);
    const QDateTime asAt = resolveAsAt(AsAtPreset::today, kToday);
    std::vector<double> reports;
    std::vector<double> passes;
    for (int round = 0; round < kRounds; ++round) {
        reports.push_back(bench::timedMs([&] {
            bench::keep(buildAgingReport(open, asAt, [&](const Invoice& invoice) { return balances.owedOn(invoice); }).totalPence());
        }));
        passes.push_back(bench::timedMs([&] {
            std::array<qint64, 4> totals{};
            for (const Invoice& invoice : open) {
                const qint64 days = invoice.dueDate && asAt > *invoice.dueDate ? invoice.dueDate->secsTo(asAt) / 86400 : -1;
                const size_t bucket = days < 0 ? 0 : days <= 30 ? 1 : days <= 60 ? 2 : 3;
                totals[bucket] += pence::fromPounds(invoice.invoiceAmount);
            }
            bench::keep(totals);
        }));
    }
    std::printf("%lld open invoices aged\n", qlonglong(open.size()));
    bench::reportRatio("aged report of the open invoices", reports, passes, 2);

    // (c) The import preview.
    QList<BankLedgerEntry> ledger;
    for (int i = 0; i < kBankLines; ++i) {
        BankLedgerEntry line;
        line.id = QStringLiteral("b%1").arg(i);
        line.date = kToday.addDays(-(i % 365));
        line.description = QStringLiteral("Faster payment %1").arg(i);
        line.amount = i % 5 == 4 ? 300.0 : -(20.0 + (i % 4000) * 0.37);
        ledger.append(line);
    }
    QList<ImportRow> rows;
    for (int i = 0; i < kImportRows; ++i) {
        ImportRow row;
        row.invoiceId = QStringLiteral("new%1").arg(i);
        row.csvSupplierName = supplierOf(i);
        row.invoiceDate = kToday.addDays(-(i % 365) - 2);
        row.amountPence = pence::fromPounds(20.0 + (i * 7 % 4000) * 0.37);
        row.paid = i % 3 != 0;
        if (i % 2 == 0)
            row.paymentDate = kToday.addDays(-(i % 365));
        rows.append(row);
    }
    const QSet<QString> existing;
    std::vector<double> previews;
    std::vector<double> hashPasses;
    for (int round = 0; round < kRounds; ++round) {
        QList<ImportRow> working = rows;
        working.detach(); // the screen's rows are its own; the copy is made outside the timing
        previews.push_back(bench::timedMs([&] {
            const ImportBankIndex index(ledger, existing);
            matchImportRows(working, index);
            const QHash<QString, QString> claimed = claimedLines(working);
            qsizetype candidates = 0;
            for (const ImportRow& row : working) {
                if (row.paid)
                    candidates += index.candidateCount(row, claimed);
            }
            bench::keep(importCounts(working).matched + int(candidates));
        }));
        hashPasses.push_back(bench::timedMs([&] {
            QHash<qint64, int> byPence;
            for (const BankLedgerEntry& line : ledger) {
                if (line.amount < 0)
                    byPence.insert(pence::fromPounds(-line.amount), 1);
            }
            int found = 0;
            for (const ImportRow& row : rows)
                found += byPence.value(row.amountPence);
            bench::keep(found);
        }));
    }
    bench::reportRatio("import preview, 2,000 rows × 20,000 lines", previews, hashPasses, 3);
    std::vector<double> indexing;
    for (int round = 0; round < kRounds; ++round)
        indexing.push_back(bench::timedMs([&] { bench::keep(ImportBankIndex(ledger, existing).candidateCount(rows[0], {})); }));
    std::printf("%-44s %9.2f ms\n", "of which the bank lines indexed", bench::percentile(indexing, 0.5));
    delete screen;
    return 0;
}
