// The payment operations of the invoices list: payments recorded, edited and deleted, their
// links to bank and card ledger lines, the payments recorded from matched lines and bulk
// payment, each keeping the invoice's status in step with its stored payments.
#include "providers/payables/invoices_provider.h"

#include "models/payables/payment_status.h"
#include "platform/crash_log.h"
#include "platform/document_store/write_batch.h"
#include "platform/ids.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/credit_card_providers.h"
#include "providers/payables/payables_repositories.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/payables/firestore_credit_card_repository.h"
#include "repositories/payables/ledger_link_writes.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <QPointer>

namespace ravelin {

namespace {

// An automatic payment's id is the prefix of its ledger followed by the line's id, so recording a
// line again lands on the same payment. With another prefix, carriesLine would take the automatic
// payments already stored for ones made by hand.
const QString kBankAutoPrefix = QStringLiteral("bankauto_");
const QString kCardAutoPrefix = QStringLiteral("ccauto_");
const QString kBankAutoReference = QStringLiteral("Auto-matched from bank statement");
const QString kCardAutoReference = QStringLiteral("Auto-matched from credit-card statement");
const QString kPaidElsewhereMessage =
    QStringLiteral("These invoices kept being paid on other devices meanwhile: look at their payments and try again.");
const QString kBankMatchedMessage = QStringLiteral("This bank transaction is already matched to another invoice.");
const QString kCardMatchedMessage = QStringLiteral("This CC transaction is already matched to another invoice.");
const QString kLinkedElsewhereMessage = QStringLiteral("This payment was linked on another device.");
// How often a payment with ledger lines reads them again after they changed meanwhile.
constexpr int kLineReadRounds = 3;
const QString kLineBusyMessage =
    QStringLiteral("This transaction kept changing on another device meanwhile, so the payment was not recorded: try again.");
// How often a bulk payment reads the stored payments again after another device paid.
constexpr int kBulkPaymentAttempts = 4;

// The refusal of a payment whose id another device's payment, worked out from the same
// stored payments, took first.
QString paidElsewhereMeanwhile(const std::optional<InvoicePayment>& made)
{
    // When the other payment could not be found, the sentence leaves out its amount and date and
    // still reads whole.
    const QString what = made ? QStringLiteral("a payment of %1 dated %2")
                                    .arg(money::pounds(pence::fromPounds(made->amount)),
                                        made->paymentDate.toString(QStringLiteral("dd/MM/yyyy")))
                              : QStringLiteral("a payment");
    return QStringLiteral("Another device recorded %1 on this invoice meanwhile, so this one was not recorded. Close "
                          "this, look at the invoice's payments, then record what is still owed.")
        .arg(what);
}

// A link to either ledger counts. The invoice's bankLinked flag rests on this, so a payment tied
// to a card line alone keeps it set.
bool hasLedgerLink(const InvoicePayment& payment) { return payment.bankTransactionId || payment.ccTransactionId; }

QCoro::Task<> reloadLedger(state::ProviderContainer& container, bool bank)
{
    if (bank)
        co_await container.notifier(bankLedgerProvider).reload();
    else
        co_await container.notifier(creditCardLedgerProvider).reload();
}

} // namespace

// Gives a copy, so the caller can keep it across a wait while the list changes. None means the
// invoice is not in the list, whether or not it is stored.
std::optional<Invoice> InvoicesNotifier::listed(const QString& invoiceId) const
{
    for (const Invoice& invoice : state()) {
        if (invoice.id == invoiceId)
            return invoice;
    }
    return std::nullopt;
}

// Changes the first invoice with the id and does nothing when the list holds none.
void InvoicesNotifier::changeListed(const QString& invoiceId, const std::function<void(Invoice&)>& change)
{
    const auto held = std::find_if(state().cbegin(), state().cend(), [&](const Invoice& i) { return i.id == invoiceId; });
    if (held == state().cend())
        return;
    Items items = state();
    // The found position still points into the state as it was, which is replaced only afterwards,
    // so it gives the right index in the copy.
    change(items[held - state().cbegin()]);
    replaceList(std::move(items));
}

// Shows the edit in the list first and then writes it. The repository gets both versions of the
// invoice. Status, paid date and the bank link flag are not among the fields copied, so an edit
// leaves them as the list holds them, even when the amount changes. If the write fails, the error
// reaches the caller and the list is not put back here.
QCoro::Task<> InvoicesNotifier::mergeChanges(Invoice before, Invoice after)
{
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    // The list keeps what it holds of the fields the form does not edit.
    changeListed(after.id, [&](Invoice& held) {
        held.supplierId = after.supplierId;
        held.supplierName = after.supplierName;
        held.payeeId = after.payeeId;
        held.expenseCategory = after.expenseCategory;
        held.invoiceNumber = after.invoiceNumber;
        held.invoiceDate = after.invoiceDate;
        held.dueDate = after.dueDate;
        held.invoiceAmount = after.invoiceAmount;
        held.notes = after.notes;
    });
    co_await repository->updateChanged(std::move(before), std::move(after));
}

// Expects the invoice's whole list of payments, since the status is worked out from their total
// against the listed amount. An invoice that is not listed is left alone.
QCoro::Task<> InvoicesNotifier::recalculateStatus(QString invoiceId, QList<InvoicePayment> payments)
{
    const std::optional<Invoice> invoice = listed(invoiceId);
    if (!invoice)
        co_return;
    const PaymentStatus worked = paymentStatusOf(invoice->invoiceAmount, payments);
    // Only the status is compared. When it is the same, neither the list nor the store is touched,
    // whatever paid date was worked out.
    if (worked.status == invoice->status)
        co_return;
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    changeListed(invoiceId, [&](Invoice& held) {
        held.status = worked.status;
        held.paidAt = worked.paidAt;
    });
    co_await repository->updateStatus(invoiceId, worked);
}

// Uses the payments as stored, not as any caller remembers them, so payments made on other devices
// count. The guard is needed because the notifier may go away while the read is under way.
QCoro::Task<> InvoicesNotifier::refreshStatusFromRepo(QString invoiceId)
{
    QPointer self(this);
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    QList<InvoicePayment> payments = co_await repository->getPayments(invoiceId);
    if (self)
        co_await self->recalculateStatus(std::move(invoiceId), std::move(payments));
}

// Returns quietly when the line is unmatched, is matched to this same invoice, or is matched to an
// invoice that no longer exists. Otherwise it throws, so callers run it before their first write.
QCoro::Task<> InvoicesNotifier::refuseMatchedElsewhere(Ledger ledger, QString lineId, QString invoiceId)
{
    state::ProviderContainer& container = this->container();
    std::optional<QString> matched;
    if (ledger == Ledger::bank)
        matched = co_await container.read(bankRepositoryProvider)->storedMatchedInvoice(lineId);
    else
        matched = co_await container.read(creditCardRepositoryProvider)->storedMatchedInvoice(lineId);
    if (matched && *matched != invoiceId) {
        QString refusal = ledger == Ledger::bank ? kBankMatchedMessage : kCardMatchedMessage;
        co_await refuseMatchedTo(*matched, std::move(refusal));
    }
}

// Throws the message only if the invoice is still stored; returning normally tells the caller it
// may go on and link the line.
QCoro::Task<> InvoicesNotifier::refuseMatchedTo(QString matchedInvoiceId, QString message)
{
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    const bool stored = co_await repository->exists(matchedInvoiceId);
    // A line left matched to an invoice deleted since is free again.
    if (stored)
        throw Error(message);
}

QCoro::Task<> InvoicesNotifier::setBankLinked(QString invoiceId, bool linked)
{
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    // The list takes the flag before the store does. The id is moved into the write afterwards, so
    // this order has to stay.
    changeListed(invoiceId, [&](Invoice& held) { held.bankLinked = linked; });
    co_await repository->updateBankLinked(std::move(invoiceId), linked);
}

// Builds the write that links the line to the invoice but does not send it: the caller puts it
// into the batch with the payment. The write is tied to the version of the line read here, so it
// is refused if the line changes in between.
QCoro::Task<platform::WriteBuilder> InvoicesNotifier::lineLinkAsRead(
    Ledger ledger, QString lineId, QString invoiceId, bool changedMeanwhile)
{
    state::ProviderContainer& container = this->container();
    const bool bank = ledger == Ledger::bank;
    const std::shared_ptr<FirestoreBankRepository> bankRepository = container.read(bankRepositoryProvider);
    const std::shared_ptr<FirestoreCreditCardRepository> cardRepository = container.read(creditCardRepositoryProvider);
    // A further round happens only for a line that has no version yet. The other paths through the
    // loop return or throw.
    for (int round = 0; round < kLineReadRounds; ++round) {
        ledger::StoredLineLink stored;
        if (bank)
            stored = co_await bankRepository->storedLineLink(lineId);
        else
            stored = co_await cardRepository->storedLineLink(lineId);
        if (!stored.exists)
            throw Error(bank ? QStringLiteral("This bank transaction is not in the ledger.")
                             : QStringLiteral("This CC transaction is not in the ledger."));
        // A line this device is still writing has no version to hold the link to yet.
        if (stored.updateTime.isEmpty())
            continue;
        // Matched since this payment first read it: another device linked it meanwhile.
        if (stored.matchedInvoiceId && *stored.matchedInvoiceId != invoiceId) {
            QString refusal = bank ? kBankMatchedMessage : kCardMatchedMessage;
            // Set from addPayment's second round on. A match found then appeared after the first
            // read, so the message speaks of another device and not of an older match.
            if (changedMeanwhile)
                refusal = kLinkedElsewhereMessage;
            // Comes back without throwing when the matched invoice is gone; the link is then built
            // below and takes the line over.
            co_await refuseMatchedTo(*stored.matchedInvoiceId, std::move(refusal));
        }
        const QList<LedgerInvoiceLink> links{{lineId, invoiceId}};
        const QList<platform::WriteBuilder> writes =
            bank ? bankRepository->linkWrites(links) : cardRepository->matchedInvoiceWrites(links);
        co_return ledger::heldToVersion(writes.first(), stored.updateTime);
    }
    // Reached only when all three reads found the line still without a version.
    throw Error(kLineBusyMessage);
}

// Stores a new payment together with its line links, then brings the invoice's flag, the ledgers
// and the status into line. An id already taken counts as success only if the stored payment is
// this very one. The steps after the batch depend on it, because the status is worked out from the
// payments as stored.
QCoro::Task<> InvoicesNotifier::addPayment(QString invoiceId, InvoicePayment payment, double invoiceAmount)
{
    QPointer self(this);
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    // The payment is made in one batch with the links of the lines it pays, each held to
    // the line as read: of two devices linking one line to two invoices at once, the
    // second finds the line changed, reads it again and is refused, with nothing written.
    bool storedAlready = false;
    for (int round = 0;; ++round) {
        // Built anew each round: after a refusal the earlier writes are tied to versions of the
        // lines that are out of date.
        QList<platform::WriteBuilder> lineWrites;
        if (payment.bankTransactionId) {
            // A payment may name a bank line, a card line, both or neither. With neither, the
            // batch carries the payment alone.
            platform::WriteBuilder write = co_await lineLinkAsRead(Ledger::bank, *payment.bankTransactionId, invoiceId, round > 0);
            lineWrites.append(std::move(write));
        }
        if (payment.ccTransactionId) {
            platform::WriteBuilder write = co_await lineLinkAsRead(Ledger::card, *payment.ccTransactionId, invoiceId, round > 0);
            lineWrites.append(std::move(write));
        }
        try {
            // The payment is passed without being moved, because another round and the steps after
            // the loop still need it.
            co_await repository->createPaymentWith(invoiceId, payment, std::move(lineWrites));
            break;
        } catch (const platform::WritePreconditionError& e) {
            if (e.reason() == platform::WritePreconditionError::Reason::AlreadyExists) {
                // Only noted here: telling whose payment it is takes a read, and C++ allows no
                // co_await inside a catch handler.
                storedAlready = true;
                break;
            }
            // Only a changed line is worth another round; other refusals go to the caller as they
            // are.
            if (e.reason() != platform::WritePreconditionError::Reason::Changed)
                throw;
            // Rounds count from 0, so the third refusal gives up and the batch is sent at most
            // three times.
            if (round + 1 == kLineReadRounds)
                throw Error(kLineBusyMessage);
        }
    }
    if (storedAlready) {
        // This payment's own earlier try, made with its lines, goes on; one another
        // device made from the same payments is left as it is, and this one is not made.
        const QList<InvoicePayment> now = co_await repository->getPayments(invoiceId);
        const auto same = std::find_if(now.cbegin(), now.cend(), [&](const InvoicePayment& p) { return p.id == payment.id; });
        // The same id does not make it the same payment, since two devices can work out one id.
        // The whole content is compared, so a difference in the amount, the date or a line is
        // enough to refuse.
        if (same == now.cend() || same->toMap() != payment.toMap())
            throw Error(paidElsewhereMeanwhile(same == now.cend() ? std::nullopt : std::optional(*same)));
    }
    // The payment is stored by now. What follows updates the list through this notifier, so it
    // ends here if the notifier is gone.
    if (!self)
        co_return;
    if (payment.bankTransactionId || payment.ccTransactionId)
        co_await self->setBankLinked(invoiceId, true);
    if (payment.bankTransactionId)
        co_await reloadLedger(container, true);
    if (payment.ccTransactionId)
        co_await reloadLedger(container, false);
    // The paid total comes from the stored payments, so that one recorded elsewhere
    // since the caller looked is counted.
    const QList<InvoicePayment> stored = co_await repository->getPayments(invoiceId);
    if (!self)
        co_return;
    const std::optional<Invoice> invoice = self->listed(invoiceId);
    if (!invoice)
        co_return;
    // Counted in whole pence, so that sums of fractions cannot miss the invoice amount by a hair.
    const qint64 paidPence = paidPenceOf(stored);
    // Starts from the listed status, which is kept when the stored payments come to less than a
    // penny.
    PaymentStatus status{invoice->status, std::nullopt};
    // On an invoice of 100.00, stored payments of 60.00 and 40.00 make 10000 pence, so it is paid
    // as of this payment's date; 60.00 alone makes it partially paid. The amount compared is the
    // one the caller passed, not the listed one.
    if (paidPence >= pence::fromPounds(invoiceAmount))
        status = {InvoiceStatus::paid, payment.paymentDate};
    else if (paidPence >= 1)
        status.status = InvoiceStatus::partiallyPaid;
    // An unpaid status carries no paid date.
    if (status.status != InvoiceStatus::paid)
        status.paidAt.reset();
    self->changeListed(invoiceId, [&](Invoice& held) {
        held.status = status.status;
        held.paidAt = status.paidAt;
    });
    // Written even when the status stays the same, unlike in recalculateStatus, so an invoice
    // already paid takes this payment's date as its paid date.
    co_await repository->updateStatus(invoiceId, status);
}

// Sends the edited payment through the repository's addPayment, because createPaymentWith refuses
// an id that is already stored. The line links are not touched here; the status is then worked out
// again, as the amount may have changed.
QCoro::Task<> InvoicesNotifier::updatePayment(QString invoiceId, InvoicePayment payment)
{
    QPointer self(this);
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    co_await repository->addPayment(invoiceId, std::move(payment));
    if (self)
        co_await self->refreshStatusFromRepo(std::move(invoiceId));
}

// Expects the link to be cleared in the store already, because it judges by the payments it reads
// there.
QCoro::Task<> InvoicesNotifier::settleAfterUnlink(QString invoiceId)
{
    QPointer self(this);
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    QList<InvoicePayment> remaining = co_await repository->getPayments(invoiceId);
    if (!self)
        co_return;
    // The flag goes only when no payment left has a link. With one payment tied to a bank line and
    // one to a card line, unlinking the first leaves the flag set. An invoice without payments
    // loses it.
    if (std::none_of(remaining.cbegin(), remaining.cend(), hasLedgerLink))
        co_await self->setBankLinked(invoiceId, false);
    if (self)
        co_await self->recalculateStatus(std::move(invoiceId), std::move(remaining));
}

// Frees the ledger lines, deletes the payment, then settles the flag and the status from the
// payments that remain.
QCoro::Task<> InvoicesNotifier::deletePayment(QString invoiceId, InvoicePayment payment)
{
    QPointer self(this);
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    // The lines are freed first. If the delete then fails, the payment is still there and deleting
    // it again repeats the whole sequence; the other order could leave a line matched with no
    // payment left to free it through.
    if (payment.bankTransactionId) {
        const QStringList lineIds{*payment.bankTransactionId};
        co_await container.read(bankRepositoryProvider)->batchClearLedgerMatchedInvoices(lineIds);
    }
    if (payment.ccTransactionId) {
        const QStringList lineIds{*payment.ccTransactionId};
        co_await container.read(creditCardRepositoryProvider)->batchClearLedgerMatchedInvoices(lineIds);
    }
    co_await repository->deletePayment(invoiceId, payment.id);
    if (!self)
        co_return;
    // Read after the delete, so the flag and the status below no longer count this payment.
    QList<InvoicePayment> remaining = co_await repository->getPayments(invoiceId);
    if (!self)
        co_return;
    if (std::none_of(remaining.cbegin(), remaining.cend(), hasLedgerLink))
        co_await self->setBankLinked(invoiceId, false);
    if (payment.bankTransactionId)
        co_await reloadLedger(container, true);
    if (payment.ccTransactionId)
        co_await reloadLedger(container, false);
    if (self)
        co_await self->recalculateStatus(std::move(invoiceId), std::move(remaining));
}

QCoro::Task<> InvoicesNotifier::linkPaymentToBank(QString invoiceId, QString paymentId, QString lineId)
{
    return link(Ledger::bank, std::move(invoiceId), std::move(paymentId), std::move(lineId));
}

QCoro::Task<> InvoicesNotifier::linkPaymentToCC(QString invoiceId, QString paymentId, QString lineId)
{
    return link(Ledger::card, std::move(invoiceId), std::move(paymentId), std::move(lineId));
}

// Ties a payment already stored to a ledger line, marking both sides. The two public link calls
// differ only in the ledger they name.
QCoro::Task<> InvoicesNotifier::link(Ledger ledger, QString invoiceId, QString paymentId, QString lineId)
{
    QPointer self(this);
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    const bool bank = ledger == Ledger::bank;
    // Checked before the first write, so a refusal leaves both the payment and the line as they
    // were.
    co_await refuseMatchedElsewhere(ledger, lineId, invoiceId);
    // The same pair is written to the store and later laid over the held ledger, so the two agree.
    const QList<LedgerInvoiceLink> links{{lineId, invoiceId}};
    if (bank) {
        co_await repository->updatePaymentBankLink(invoiceId, paymentId, lineId);
        const std::shared_ptr<FirestoreBankRepository> bankRepository = container.read(bankRepositoryProvider);
        co_await bankRepository->batchLinkLedgerLines(links);
    } else {
        co_await repository->updatePaymentCCLink(invoiceId, paymentId, lineId);
        co_await container.read(creditCardRepositoryProvider)->batchUpdateLedgerMatchedInvoice(links);
    }
    if (!self)
        co_return;
    co_await self->setBankLinked(invoiceId, true);
    // The held ledger takes the link as written, sparing a read of the whole ledger.
    if (bank)
        container.notifier(bankLedgerProvider).applyLinks(links);
    else
        container.notifier(creditCardLedgerProvider).applyLinks(links);
    // The invoice's status is worked out again from a fresh read, which also takes in payments
    // made elsewhere meanwhile.
    if (self)
        co_await self->refreshStatusFromRepo(std::move(invoiceId));
}

QCoro::Task<> InvoicesNotifier::unlinkPaymentFromBank(QString invoiceId, QString paymentId, QString lineId)
{
    return unlink(Ledger::bank, std::move(invoiceId), std::move(paymentId), std::move(lineId));
}

QCoro::Task<> InvoicesNotifier::unlinkPaymentFromCC(QString invoiceId, QString paymentId, QString lineId)
{
    return unlink(Ledger::card, std::move(invoiceId), std::move(paymentId), std::move(lineId));
}

// Clears the payment's side and then the line's. The payment itself stays, so the invoice remains
// paid as far as its payments go.
QCoro::Task<> InvoicesNotifier::unlink(Ledger ledger, QString invoiceId, QString paymentId, QString lineId)
{
    QPointer self(this);
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    const bool bank = ledger == Ledger::bank;
    const QStringList lineIds{lineId};
    if (bank) {
        co_await repository->clearPaymentBankLink(invoiceId, paymentId);
        co_await container.read(bankRepositoryProvider)->batchClearLedgerMatchedInvoices(lineIds);
    } else {
        co_await repository->clearPaymentCCLink(invoiceId, paymentId);
        co_await container.read(creditCardRepositoryProvider)->batchClearLedgerMatchedInvoices(lineIds);
    }
    if (!self)
        co_return;
    // Only after both sides are cleared: this reads the stored payments to see whether any link is
    // left.
    co_await self->settleAfterUnlink(invoiceId);
    co_await reloadLedger(container, bank);
}

// The same work as recordBankLinks, for callers that need only how many invoices were linked.
QCoro::Task<int> InvoicesNotifier::autoRecordBankLinkPayments(QList<LinkedLinePayment> links)
{
    const RecordedLinks recorded = co_await autoRecord(Ledger::bank, std::move(links));
    co_return recorded.invoices;
}

QCoro::Task<RecordedLinks> InvoicesNotifier::recordBankLinks(QList<LinkedLinePayment> links)
{
    return autoRecord(Ledger::bank, std::move(links));
}

QCoro::Task<int> InvoicesNotifier::autoRecordCcLinkPayments(QList<LinkedLinePayment> links)
{
    const RecordedLinks recorded = co_await autoRecord(Ledger::card, std::move(links));
    co_return recorded.invoices;
}

namespace {

// The payment a matched line makes, for the amount given.
InvoicePayment automaticPayment(bool bank, const LinkedLinePayment& link, qint64 amountPence)
{
    // The link must have a date, which is read here without a check; autoRecord passes over links
    // that have none. The amount comes in pence and is stored in pounds, so 12345 becomes 123.45.
    InvoicePayment payment;
    payment.id = (bank ? kBankAutoPrefix : kCardAutoPrefix) + link.lineId;
    payment.amount = double(amountPence) / 100.0;
    payment.paymentDate = *link.date;
    payment.method = bank ? PaymentMethod::bacs : PaymentMethod::card;
    payment.reference = bank ? kBankAutoReference : kCardAutoReference;
    (bank ? payment.bankTransactionId : payment.ccTransactionId) = link.lineId;
    return payment;
}

// Whether the payment, other than the line's own automatic one, carries the line.
bool carriesLine(const InvoicePayment& payment, bool bank, const QString& lineId, const QString& ownId)
{
    // A payment without a line compares unequal to any line id. The line's own automatic payment
    // is left out, since it is to be replaced and must not block its successor.
    const std::optional<QString>& carried = bank ? payment.bankTransactionId : payment.ccTransactionId;
    return payment.id != ownId && carried == lineId;
}

} // namespace

// Links many ledger lines to invoices and records the payments they make. It first drops repeated
// lines and lines that back another invoice, then works out each invoice's payments and status in
// memory, and writes all of it in one repository call. The list and the held ledger change only
// after that call has come back.
QCoro::Task<RecordedLinks> InvoicesNotifier::autoRecord(Ledger ledger, QList<LinkedLinePayment> links)
{
    if (links.isEmpty())
        co_return RecordedLinks{};
    QPointer self(this);
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    const bool bank = ledger == Ledger::bank;
    const std::shared_ptr<FirestoreBankRepository> bankRepository = container.read(bankRepositoryProvider);
    const std::shared_ptr<FirestoreCreditCardRepository> cardRepository = container.read(creditCardRepositoryProvider);
    // One link a line, the first given.
    QStringList lineIds;
    {
        QSet<QString> seen;
        // The pass that drops repeats also gathers the line ids. If one line is given for two
        // invoices, the link met first stays and the other is ignored.
        links.removeIf([&](const LinkedLinePayment& link) {
            if (seen.contains(link.lineId))
                return true;
            seen.insert(link.lineId);
            lineIds.append(link.lineId);
            return false;
        });
    }
    // A line the store shows matched to another invoice that still exists backs that
    // invoice; it is not linked again here.
    QHash<QString, QString> matchedNow;
    if (bank)
        matchedNow = co_await bankRepository->storedMatchedInvoices(lineIds);
    else
        matchedNow = co_await cardRepository->storedMatchedInvoices(lineIds);
    QStringList elsewhere;
    for (const LinkedLinePayment& link : std::as_const(links)) {
        // Gives an empty text for a line the store shows unmatched, which the next test takes as
        // free.
        const QString matched = matchedNow.value(link.lineId);
        if (!matched.isEmpty() && matched != link.invoiceId && !elsewhere.contains(matched))
            elsewhere.append(matched);
    }
    // Looked up beforehand, once for each other invoice, because the filter below is a plain
    // lambda and cannot wait for the store.
    QHash<QString, bool> elsewhereExists;
    for (const QString& invoiceId : std::as_const(elsewhere)) {
        const bool exists = co_await repository->exists(invoiceId);
        elsewhereExists.insert(invoiceId, exists);
    }
    links.removeIf([&](const LinkedLinePayment& link) {
        const auto matched = matchedNow.constFind(link.lineId);
        // A link stays when its line is unmatched, is matched to this same invoice already, or is
        // matched to an invoice that no longer exists.
        if (matched == matchedNow.cend() || *matched == link.invoiceId || !elsewhereExists.value(*matched))
            return false;
        // Noted and passed over instead of thrown, so that one line taken elsewhere does not hold
        // up the others.
        platform::CrashLog::breadcrumb(QStringLiteral("%1 line %2 is matched to invoice %3 already, so it is not linked to %4")
                                           .arg(bank ? QStringLiteral("Bank") : QStringLiteral("Card"), link.lineId,
                                               *matched, link.invoiceId));
        return true;
    });
    if (links.isEmpty())
        co_return RecordedLinks{};
    QList<LedgerInvoiceLink> matches;
    // Holds pointers into the list of links, so that list must not be changed from here on.
    QHash<QString, QList<const LinkedLinePayment*>> linking;
    QStringList invoiceIds;
    matches.reserve(links.size());
    for (const LinkedLinePayment& link : std::as_const(links)) {
        matches.append({link.lineId, link.invoiceId});
        // The ids are kept in a list of their own because a QHash has no order; the list holds
        // them as first met, once each.
        if (!linking.contains(link.invoiceId))
            invoiceIds.append(link.invoiceId);
        linking[link.invoiceId].append(&link);
    }
    // Each invoice as listed now, else as stored, for its amount and status.
    QHash<QString, Invoice> invoiceOf;
    for (const Invoice& invoice : state()) {
        if (linking.contains(invoice.id) && !invoiceOf.contains(invoice.id))
            invoiceOf.insert(invoice.id, invoice);
    }
    for (const QString& invoiceId : std::as_const(invoiceIds)) {
        if (!invoiceOf.contains(invoiceId)) {
            // An invoice found in neither place stays out of the map. Its lines are still linked,
            // but its payments are not capped and its status is not worked out.
            if (const std::optional<Invoice> stored = co_await repository->getInvoice(invoiceId))
                invoiceOf.insert(invoiceId, *stored);
        }
    }
    // Each invoice's status from its stored payments with the new ones in their place (a
    // payment of the same line recorded before is replaced), written once with them and
    // the links of its lines, so that a line is never linked without its payment.
    const QHash<QString, QList<InvoicePayment>> stored = co_await repository->getPaymentsOf(invoiceIds);
    QList<InvoiceLinkedPayments> entries;
    entries.reserve(invoiceIds.size());
    QHash<QString, PaymentStatus> statuses;
    for (const QString& invoiceId : std::as_const(invoiceIds)) {
        // Takes in each of the invoice's lines, also one for which the loop below makes no new
        // payment.
        QList<LedgerInvoiceLink> lines;
        for (const LinkedLinePayment* link : linking.value(invoiceId))
            lines.append({link->lineId, invoiceId});
        InvoiceLinkedPayments entry;
        entry.invoiceId = invoiceId;
        if (bank)
            entry.ledgerWrites = bankRepository->linkWrites(lines);
        else
            entry.ledgerWrites = cardRepository->matchedInvoiceWrites(lines);
        // Starts as the stored payments and grows with each one made below, so a second line for
        // the same invoice sees what the first has paid.
        QList<InvoicePayment> all = stored.value(invoiceId);
        const auto known = invoiceOf.constFind(invoiceId);
        for (const LinkedLinePayment* link : linking.value(invoiceId)) {
            // A link without an amount or a date cannot make a payment, but the line is still
            // linked.
            if (!link->amount || !link->date)
                continue;
            const QString ownId = (bank ? kBankAutoPrefix : kCardAutoPrefix) + link->lineId;
            // A payment recorded by hand for this line already pays for it.
            if (std::any_of(all.cbegin(), all.cend(), [&](const InvoicePayment& p) { return carriesLine(p, bank, link->lineId, ownId); }))
                continue;
            // Taken out before the amount owed is worked out. On an invoice of 100.00 that this
            // line had paid in full, the old payment would otherwise leave nothing owed.
            all.removeIf([&](const InvoicePayment& p) { return p.id == ownId; });
            // Lines of 80.00 and 50.00 on an invoice of 100.00 make payments of 80.00 and 20.00,
            // because the second is held to what is still owed. A third would come to 0 and make
            // none. The cap needs the invoice's amount, so without it the line's full amount is
            // used.
            qint64 amount = pence::fromPounds(*link->amount);
            if (known != invoiceOf.cend())
                amount = std::min(amount, pence::add(pence::fromPounds(known->invoiceAmount), -paidPenceOf(all)));
            if (amount < 1)
                continue;
            InvoicePayment payment = automaticPayment(bank, *link, amount);
            all.append(payment);
            entry.payments.append(std::move(payment));
        }
        if (known != invoiceOf.cend()) {
            const PaymentStatus worked = paymentStatusOf(known->invoiceAmount, all);
            // A status goes into the write only if it differs from the known one; otherwise the
            // entry carries payments and links alone.
            if (worked.status != known->status) {
                entry.status = worked;
                statuses.insert(invoiceId, worked);
            }
        }
        entries.append(std::move(entry));
    }
    // Nothing held on this device has changed yet, so a failure here leaves the list and the
    // ledger as they were.
    co_await repository->batchAddLinkedPayments(entries);
    RecordedLinks done;
    // Counts the invoices linked, including those whose lines made no new payment.
    done.invoices = int(invoiceIds.size());
    for (const LedgerInvoiceLink& match : std::as_const(matches))
        done.lineIds.append(match.lineId);
    // The result is made of plain values, so it can be given even when the notifier is gone and
    // there is no list left to update.
    if (!self)
        co_return done;
    const QSet<QString> named(invoiceIds.cbegin(), invoiceIds.cend());
    // Each of these invoices gets the flag, but only those whose status changed get a new status
    // and paid date.
    self->changeListedAll(named, [&](Invoice& held) {
        held.bankLinked = true;
        const auto status = statuses.constFind(held.id);
        if (status != statuses.cend()) {
            held.status = status->status;
            held.paidAt = status->paidAt;
        }
    });
    // Lays the links just written over the held lines instead of reading the whole ledger again.
    if (bank)
        container.notifier(bankLedgerProvider).applyLinks(matches);
    else
        container.notifier(creditCardLedgerProvider).applyLinks(matches);
    co_return done;
}

// Pays off the chosen invoices in full with the same method, date and reference. It works on the
// list as it stands: an id that is not listed, or is listed as paid, is passed over without an
// error.
QCoro::Task<> InvoicesNotifier::bulkRecordPayment(
    QStringList invoiceIds, PaymentMethod method, QDateTime paymentDate, std::optional<QString> reference)
{
    QPointer self(this);
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    const QSet<QString> chosen(invoiceIds.cbegin(), invoiceIds.cend());
    QStringList targets;
    QHash<QString, qint64> amountPence;
    for (const Invoice& invoice : state()) {
        if (chosen.contains(invoice.id) && invoice.status != InvoiceStatus::paid && !amountPence.contains(invoice.id)) {
            targets.append(invoice.id);
            // The amounts are taken once, at the start. Later tries read only the payments again,
            // so an amount edited meanwhile is not picked up.
            amountPence.insert(invoice.id, pence::fromPounds(invoice.invoiceAmount));
        }
    }
    if (targets.isEmpty())
        co_return;
    // Each is paid what is still owed on it, from its stored payments, by a payment named
    // by those payments: a device that read the same ones makes the same payment, and of
    // two paying at once the second one's create is refused, so it reads them again and
    // finds the invoice covered.
    QHash<QString, QList<InvoicePayment>> stored;
    QStringList covered;
    QSet<QString> paying;
    for (int attempt = 0;; ++attempt) {
        stored = co_await repository->getPaymentsOf(targets);
        QList<InvoicePaymentEntry> entries;
        // A refused try leaves its own sorting behind; cleared here, both hold only what the last
        // try found.
        covered.clear();
        paying.clear();
        for (const QString& invoiceId : targets) {
            const QList<InvoicePayment>& made = stored.value(invoiceId);
            // With 250.00 invoiced and 100.00 stored, 15000 pence are owed and the payment is
            // 150.00. An overpaid invoice comes out below zero and counts as covered.
            const qint64 owed = pence::add(amountPence.value(invoiceId), -paidPenceOf(made));
            if (owed <= 0) {
                covered.append(invoiceId);
                continue;
            }
            InvoicePayment payment = InvoicePayment::create(
                {.amount = double(owed) / 100, .paymentDate = paymentDate, .method = method, .reference = reference});
            // Replaces whatever id the new payment had. It has to rest on the same stored payments
            // as the amount owed, because those are what make two devices arrive at one id.
            payment.id = InvoicePayment::idWorkedOutFrom(invoiceId, made);
            entries.append({invoiceId, InvoiceStatus::paid, paymentDate, std::move(payment)});
            paying.insert(invoiceId);
        }
        try {
            co_await repository->batchAddPayments(std::move(entries));
            break;
        } catch (const platform::WritePreconditionError&) {
            // Tries count from 0, so the fourth refusal ends the loop with an error. Any refused
            // precondition leads to another try, since reading the payments again shows what has
            // changed.
            if (attempt + 1 == kBulkPaymentAttempts)
                throw Error(kPaidElsewhereMessage);
        }
    }
    if (!self)
        co_return;
    // Each payment covered all that was owed, so these are paid as of its date without working out
    // their status.
    self->changeListedAll(paying, [&](Invoice& held) {
        held.status = InvoiceStatus::paid;
        held.paidAt = paymentDate;
    });
    // The covered invoices got no payment here, yet the list still showed them unpaid. Their
    // status comes from the payments the last try read, so nothing is read twice.
    co_await self->writeStatuses(covered, stored);
}

// Makes the changes in one copy and replaces the list once, however many invoices are named. When
// none of them is listed, the list is not replaced at all.
void InvoicesNotifier::changeListedAll(const QSet<QString>& invoiceIds, const std::function<void(Invoice&)>& change)
{
    if (invoiceIds.isEmpty())
        return;
    Items items = state();
    bool changed = false;
    for (Invoice& invoice : items) {
        if (invoiceIds.contains(invoice.id)) {
            change(invoice);
            changed = true;
        }
    }
    if (changed)
        replaceList(std::move(items));
}

// Sets the status of listed invoices from payments the caller has already read. An id missing from
// those payments is treated as having none, so the caller must pass the payments of each invoice
// it names.
QCoro::Task<> InvoicesNotifier::writeStatuses(QStringList invoiceIds, QHash<QString, QList<InvoicePayment>> payments)
{
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    const QSet<QString> wanted(invoiceIds.cbegin(), invoiceIds.cend());
    // Gathered first and applied later, because changing the list replaces the very state this
    // loop goes through.
    QList<std::pair<QString, PaymentStatus>> changes;
    QHash<QString, PaymentStatus> worked;
    for (const Invoice& invoice : state()) {
        if (!wanted.contains(invoice.id) || worked.contains(invoice.id))
            continue;
        const PaymentStatus status = paymentStatusOf(invoice.invoiceAmount, payments.value(invoice.id));
        worked.insert(invoice.id, status);
        if (status.status != invoice.status)
            changes.append({invoice.id, status});
    }
    if (changes.isEmpty())
        co_return;
    QSet<QString> changing;
    for (const auto& change : changes)
        changing.insert(change.first);
    changeListedAll(changing, [&](Invoice& held) {
        // Each id in the set came from this map, so the lookup finds its status and adds no empty
        // one.
        const PaymentStatus& status = worked[held.id];
        held.status = status.status;
        held.paidAt = status.paidAt;
    });
    // The list shows the new statuses before the store has them. The changes can be moved here
    // because the set of ids was made from them above.
    co_await repository->batchUpdateStatus(std::move(changes));
}

} // namespace ravelin
