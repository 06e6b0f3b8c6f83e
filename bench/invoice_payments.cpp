// Invoice payments of a busy shop on the embedded store: 10,000 invoices, 20,000 bank
// ledger lines (half matched to invoices) and 5,000 card lines.
// (a) A payment's ledger pickers: the bank and the card candidates for a target, and a
// search keystroke in the bank picker, beside a plain filter of the same lines (money
// out, description holding the text; goal: at most 2×); and the longest the window's
// event loop waits while a picker opens on its candidates and takes a keystroke (goal:
// no gap over 50 ms).
// (b) autoRecordBankLinkPayments of 2,000 matched lines over 1,500 invoices (payments
// read 25 invoices at a time) beside committing the same documents in batches of 500
// with nothing read (goal: at most 2×). The invoices are put back between rounds,
// outside the timing.
// Medians of the rounds, each measured in turn with its floor. Figures are reported,
// never enforced.
#include "bench_device.h"
#include "bench_figures.h"
#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/write_batch.h"
#include "platform/local_time_zone.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/credit_card_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "screens/finance/invoices/ledger_picker_dialog.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;
using payables::LedgerPickerDialog;

namespace {

constexpr int kInvoices = 10'000;
constexpr int kBankLines = 20'000;
constexpr int kCardLines = 5'000;
constexpr int kLinks = 2'000;
constexpr int kLinkedInvoices = 1'500;
constexpr int kPickRounds = 9;
constexpr int kLinkRounds = 5;
const QString kStoreId = QStringLiteral("bench_store");
const QDateTime kToday(QDate(2025, 6, 2), QTime(10, 0));

QString path(const QString& rest) { return QStringLiteral("stores/") + kStoreId + u'/' + rest; }

using Documents = QList<std::pair<QString, QVariantMap>>;

// Writes every document, 500 to a batch; a map holding a field deletion is merged.
void writeAll(platform::DocumentStore& store, const Documents& documents, bool merge = false)
{
    for (qsizetype at = 0; at < documents.size(); at += platform::WriteBatch::kMaxWrites) {
        platform::WriteBatch batch;
        for (qsizetype i = at; i < std::min(at + platform::WriteBatch::kMaxWrites, documents.size()); ++i) {
            if (merge)
                batch.merge(documents[i].first, documents[i].second);
            else
                batch.set(documents[i].first, documents[i].second);
        }
        test::await(store.commit(std::move(batch)), 120'000);
    }
}

QString invoiceId(int i) { return QStringLiteral("inv%1").arg(i, 5, 10, QLatin1Char('0')); }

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

    Documents documents;
    QList<Invoice> invoices;
    for (int i = 0; i < kInvoices; ++i) {
        Invoice invoice = Invoice::create({.invoiceDate = kToday.addDays(-(i % 365)), .supplierId = QStringLiteral("s%1").arg(i % 200),
            .supplierName = QStringLiteral("Supplier %1").arg(i % 200), .amount = 100.0 + i % 400});
        invoice.id = invoiceId(i);
        invoices.append(invoice);
        documents.append({path(QStringLiteral("invoices/") + invoice.id), invoice.toMap()});
    }
    for (int i = 0; i < kBankLines; ++i) {
        BankLedgerEntry line{QStringLiteral("b%1").arg(i, 5, 10, QLatin1Char('0')), kToday.addDays(-(kBankLines - i) / 50),
            QStringLiteral("Faster payment %1 Supplier %2").arg(i).arg(i % 200), i % 4 == 3 ? 250.0 : -(100.0 + i % 400),
            QStringLiteral("REF%1").arg(i), QStringLiteral("st1"), BankCategory::supplierPayment};
        line.importedAt = line.date;
        if (i % 2 == 0)
            line.matchedInvoiceId = invoiceId(i / 2);
        documents.append({path(QStringLiteral("bank_ledger/") + line.id), line.toMap()});
    }
    for (int i = 0; i < kCardLines; ++i) {
        CreditCardLedgerEntry line;
        line.id = QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0'));
        line.cardId = QStringLiteral("card1");
        line.date = kToday.addDays(-(kCardLines - i) / 20);
        line.description = QStringLiteral("Card purchase %1").arg(i);
        line.amount = 20.0 + i % 90;
        documents.append({path(QStringLiteral("cc_ledger/") + line.id), line.toMap()});
    }
    writeAll(*store, documents);
    InvoicesNotifier& live = container.notifier(invoicesProvider);
    test::await(container.notifier(bankLedgerProvider).reload(), 120'000);
    test::await(container.notifier(creditCardLedgerProvider).reload(), 120'000);
    if (!test::processUntil([&] { return live.state().size() == kInvoices; }, 120'000)) {
        std::printf("the list never arrived\n");
        return 1;
    }
    std::printf("%d invoices, %d bank lines, %d card lines on the embedded store\n", kInvoices, kBankLines, kCardLines);

    // (a) The pickers.
    const QList<BankLedgerEntry>& bankLines = container.read(bankLedgerProvider);
    std::vector<double> picking;
    std::vector<double> filtering;
    double longestGap = 0;
    const QString typed = QStringLiteral("supplier 7");
    for (int round = 0; round < kPickRounds; ++round) {
        const QString paying = invoiceId(9'000 + round);
        picking.push_back(bench::timedMs([&] {
            const QList<payables::PickerLine> bank
                = LedgerPickerDialog::candidatesFor(LedgerPickerDialog::Ledger::bank, container, paying, 150);
            const QList<payables::PickerLine> cards
                = LedgerPickerDialog::candidatesFor(LedgerPickerDialog::Ledger::card, container, paying, 150);
            payables::PickerLinesModel model(bank, 150);
            model.search(typed);
            bench::keep(cards);
            bench::keep(model.rowCount());
        }));
        filtering.push_back(bench::timedMs([&] {
            QList<BankLedgerEntry> kept;
            for (const BankLedgerEntry& line : bankLines) {
                if (line.amount < 0 && line.description.toLower().contains(typed))
                    kept.append(line);
            }
            bench::keep(kept);
        }));
        // The picker opening over a window and taking a keystroke.
        QWidget window;
        window.show();
        test::processFor(20);
        test::EventLoopGaps gaps;
        gaps.start();
        auto* picker = new LedgerPickerDialog(LedgerPickerDialog::Ledger::bank,
            LedgerPickerDialog::candidatesFor(LedgerPickerDialog::Ledger::bank, container, paying, 150), 150, &window);
        picker->show();
        test::processFor(20);
        picker->searchField()->setText(typed);
        test::processFor(20);
        longestGap = std::max(longestGap, gaps.longestMs());
        delete picker;
    }
    bench::reportRatio("pickers' candidates and a keystroke", picking, filtering, 2);
    std::printf("%-44s %9.2f ms (goal ≤ 50 ms)\n", "longest event-loop gap, picker and keystroke", longestGap);

    // (b) Recording the payments of 2,000 matched bank lines over 1,500 invoices.
    QList<LinkedLinePayment> links;
    Documents recorded;
    Documents restore;
    for (int i = 0; i < kLinks; ++i) {
        const QString line = QStringLiteral("b%1").arg(2 * i + 1, 5, 10, QLatin1Char('0'));
        const QString invoice = invoiceId(i % kLinkedInvoices);
        const double amount = 50.0 + i % 40;
        links.append({line, invoice, amount, kToday});
        InvoicePayment payment;
        payment.id = QStringLiteral("bankauto_") + line;
        payment.amount = amount;
        payment.paymentDate = kToday;
        payment.method = PaymentMethod::bacs;
        payment.bankTransactionId = line;
        recorded.append({path(QStringLiteral("invoices/") + invoice + QStringLiteral("/payments/") + payment.id), payment.toMap()});
        recorded.append({path(QStringLiteral("bank_ledger/") + line), {{BankLedgerEntry::kMatchedInvoiceId, invoice}}});
    }
    for (int i = 0; i < kLinkedInvoices; ++i) {
        recorded.append({path(QStringLiteral("invoices/") + invoiceId(i)), {{Invoice::kBankLinked, true}}});
        restore.append({path(QStringLiteral("invoices/") + invoiceId(i)), invoices[i].toMap()});
    }
    std::vector<double> recording;
    std::vector<double> committing;
    for (int round = 0; round < kLinkRounds; ++round) {
        recording.push_back(bench::timedMs([&] { bench::keep(test::await(live.autoRecordBankLinkPayments(links), 300'000)); }));
        writeAll(*store, restore);
        test::processUntil([&] { return live.state()[0].status == InvoiceStatus::outstanding; }, 60'000);
        committing.push_back(bench::timedMs([&] { writeAll(*store, recorded, true); }));
        writeAll(*store, restore);
    }
    std::printf("%lld documents a round\n", qlonglong(recorded.size()));
    bench::reportRatio("autoRecordBankLinkPayments of 2,000 lines", recording, committing, 2);
    return 0;
}
