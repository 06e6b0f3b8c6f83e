// The invoice register of a busy shop on the embedded store: 10,000 invoices over 200
// suppliers (one in ten an expense receipt; 2,000 open, half of those part paid) with
// 30,000 payments.
// (a) A list as the store delivers it taken in by the invoices list: its derived lists
// (outstanding, overdue, paid and the expense receipts' two) and its duplicate index
// (one look-up), beside a plain sort of the same list by invoice date (goal: at most 3×).
// (b) Deleting 1,000 paid invoices with their 3,500 payments from the list of a signed-in
// device (their payments read 25 invoices at a time, then whole invoices batched),
// beside committing the same deletes in batches of 500 with nothing read (goal: at most
// 1.5×). The deleted invoices are written back between rounds, outside the timing.
// Medians of the rounds, each measured in turn with its floor so that a busy machine
// slows both alike. Figures are reported, never enforced.
#include "bench_device.h"
#include "bench_figures.h"
#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "platform/document_store/write_batch.h"
#include "platform/local_time_zone.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "providers/value_releaser_provider.h"
#include "state/provider_container.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kInvoices = 10'000;
constexpr int kSuppliers = 200;
constexpr int kDeleted = 1'000;
constexpr int kSortRounds = 9;
constexpr int kDeleteRounds = 5;
const QString kStoreId = QStringLiteral("bench_store");
const QDateTime kToday(QDate(2025, 6, 2), QTime(10, 0));

QString root() { return QStringLiteral("stores/") + kStoreId + QStringLiteral("/invoices/"); }

struct Stored {
    Invoice invoice;
    QList<InvoicePayment> payments;
};

// Invoice i: paid from 2,000 on (three or four payments), part paid below 2,000 when odd
// (two payments), else outstanding; dated over the last year, due 30 days after.
Stored storedInvoice(int i)
{
    const QDateTime dated = kToday.addDays(-(i % 365));
    const QString supplier = QStringLiteral("Supplier %1").arg(i % kSuppliers);
    Invoice invoice = Invoice::create({.invoiceDate = dated, .supplierId = QStringLiteral("s%1").arg(i % kSuppliers),
        .supplierName = supplier, .amount = 120.0 + i % 500, .dueDate = dated.addDays(30),
        .invoiceNumber = QStringLiteral("INV-%1").arg(i)});
    if (i % 10 == 9)
        invoice = Invoice::createExpenseReceipt({.invoiceDate = dated, .payeeId = QStringLiteral("p%1").arg(i % 20),
            .payeeName = supplier, .amount = 40.0, .expenseCategory = BankCategory::utilities});
    invoice.id = QStringLiteral("inv%1").arg(i, 5, 10, QLatin1Char('0'));
    Stored stored{invoice, {}};
    const int payments = i >= 2'000 ? 3 + i % 2 : (i % 2 == 1 ? 2 : 0);
    for (int p = 0; p < payments; ++p) {
        InvoicePayment payment = InvoicePayment::create(
            {.amount = invoice.invoiceAmount / (i >= 2'000 ? payments : 4), .paymentDate = dated.addDays(p + 1)});
        payment.id = invoice.id + QStringLiteral("-p%1").arg(p);
        stored.payments.append(payment);
    }
    stored.invoice.status = i >= 2'000 ? InvoiceStatus::paid : (payments ? InvoiceStatus::partiallyPaid : InvoiceStatus::outstanding);
    if (i >= 2'000)
        stored.invoice.paidAt = dated.addDays(payments);
    return stored;
}

// Writes every document given, 500 to a batch.
void writeAll(platform::DocumentStore& store, const QList<std::pair<QString, QVariantMap>>& documents)
{
    for (qsizetype at = 0; at < documents.size(); at += platform::WriteBatch::kMaxWrites) {
        platform::WriteBatch batch;
        for (qsizetype i = at; i < std::min(at + platform::WriteBatch::kMaxWrites, documents.size()); ++i)
            batch.set(documents[i].first, documents[i].second);
        test::await(store.commit(std::move(batch)), 120'000);
    }
}

QList<std::pair<QString, QVariantMap>> documentsOf(const QList<Stored>& invoices)
{
    QList<std::pair<QString, QVariantMap>> documents;
    for (const Stored& stored : invoices) {
        documents.append({root() + stored.invoice.id, stored.invoice.toMap()});
        for (const InvoicePayment& payment : stored.payments)
            documents.append({root() + stored.invoice.id + QStringLiteral("/payments/") + payment.id, payment.toMap()});
    }
    return documents;
}

// The invoices list as a list the store delivered leaves it: the state replaced.
class DeliveredList : public InvoicesNotifier {
public:
    using InvoicesNotifier::InvoicesNotifier;
    void deliver(Items items) { setState(std::move(items)); }
};

} // namespace

int main(int argc, char** argv)
{
    platform::keepLocalTimeZoneLoaded();
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    state::ProviderContainer container(bench::signedInDevice(home, boxes, kStoreId));
    const std::shared_ptr<platform::DocumentStore> store = container.read(documentStoreProvider);

    QList<Stored> invoices;
    int paymentCount = 0;
    for (int i = 0; i < kInvoices; ++i) {
        invoices.append(storedInvoice(i));
        paymentCount += int(invoices.last().payments.size());
    }
    writeAll(*store, documentsOf(invoices));
    std::printf("%d invoices, %d payments on the embedded store\n", kInvoices, paymentCount);

    // (a) The delivered list taken in.
    InvoicesNotifier& live = container.notifier(invoicesProvider);
    if (!test::processUntil([&] { return live.state().size() == kInvoices; }, 120'000)) {
        std::printf("the list never arrived\n");
        return 1;
    }
    const QList<Invoice> delivered = live.state();
    const Invoice probe = invoices[4'321].invoice;
    std::vector<double> takeIn;
    std::vector<double> sort;
    DeliveredList list(container.read(valueReleaserProvider));
    for (int round = 0; round < kSortRounds; ++round) {
        // Each delivery differs from the one before, as after a change of one invoice.
        QList<Invoice> fresh(delivered.begin(), delivered.end());
        fresh[fresh.size() / 2].notes = QStringLiteral("round %1").arg(round);
        takeIn.push_back(bench::timedMs([&] {
            list.deliver(std::move(fresh));
            bench::keep(list.outstanding());
            bench::keep(list.overdue(kToday));
            bench::keep(list.paid());
            bench::keep(list.expenseOutstanding());
            bench::keep(list.expensePaid());
            bench::keep(list.findDuplicate(probe));
        }));
        QList<Invoice> plain(delivered.begin(), delivered.end());
        sort.push_back(bench::timedMs([&] {
            std::sort(plain.begin(), plain.end(), [](const Invoice& a, const Invoice& b) { return a.invoiceDate > b.invoiceDate; });
            bench::keep(plain);
        }));
    }
    bench::reportRatio("delivered list to derived lists and index", takeIn, sort, 3);

    // (b) Deleting 1,000 paid invoices with their payments.
    QList<Stored> doomed;
    QSet<QString> doomedIds;
    for (int i = 0; i < kDeleted; ++i) {
        const Stored& stored = invoices[2'000 + i * 7];
        doomed.append(stored);
        doomedIds.insert(stored.invoice.id);
    }
    const QList<std::pair<QString, QVariantMap>> doomedDocuments = documentsOf(doomed);
    std::vector<double> deleting;
    std::vector<double> committing;
    for (int round = 0; round < kDeleteRounds; ++round) {
        test::processUntil([&] { return live.state().size() == kInvoices; }, 60'000);
        deleting.push_back(bench::timedMs([&] { test::await(live.deleteSelected(doomedIds), 120'000); }));
        writeAll(*store, doomedDocuments);
        test::processUntil([&] { return live.state().size() == kInvoices; }, 60'000);
        committing.push_back(bench::timedMs([&] {
            for (qsizetype at = 0; at < doomedDocuments.size(); at += platform::WriteBatch::kMaxWrites) {
                platform::WriteBatch batch;
                for (qsizetype i = at; i < std::min(at + platform::WriteBatch::kMaxWrites, doomedDocuments.size()); ++i)
                    batch.remove(doomedDocuments[i].first);
                test::await(store->commit(std::move(batch)), 120'000);
            }
        }));
        writeAll(*store, doomedDocuments);
    }
    std::printf("%lld deletes a round\n", qlonglong(doomedDocuments.size()));
    bench::reportRatio("deleteSelected of 1,000 with payments", deleting, committing, 1.5);
    return 0;
}
