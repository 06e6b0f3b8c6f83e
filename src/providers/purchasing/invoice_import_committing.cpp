// The invoice import session's commit: the checks before anything is written, then the
// journaled commit of InvoiceImportCommit.
#include "providers/purchasing/invoice_import_session.h"

#include "platform/auth/auth_service.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/platform_providers.h"
#include "providers/pricing/price_labels_notifier.h"
#include "providers/purchasing/invoice_import_commit.h"
#include "providers/purchasing/invoice_import_rollback.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/supplier_payables.h"
#include "providers/work_claims.h"
#include "state/provider_container.h"
#include "utils/purchasing/duplicate_action_check.h"

#include <QPointer>

namespace ravelin {

namespace {

// Step numbers handed to setStep when a commit is refused before it starts, so that the user lands
// where the problem can be corrected: 4 for quantities not yet confirmed, 2 for duplicate actions.
// They have to follow the session's step numbering.
constexpr int kStockReceiptStep = 4;
constexpr int kPriceReviewStep = 2;
// Given to holdWarnings, whose default is zero: a warning from a late step stays on the status
// line for two seconds before the next status replaces it.
constexpr std::chrono::milliseconds kCommitWarningHold{2000};

// The invoice's number when the supplier's register already holds it.
std::optional<QString> recordedInvoiceNumber(
    state::ProviderContainer& container, const InvoiceImportState& state, const QString& supplierId)
{
    // An empty result means "nothing to ask about", which covers an invoice whose number was not
    // read as well as one not on file.
    if (!state.extraction || !state.extraction->invoiceNumber)
        return std::nullopt;
    const QString number = state.extraction->invoiceNumber->trimmed();
    if (number.isEmpty())
        return std::nullopt;
    // The payables register is looked up as an optional service. Where no area provides it this
    // check is skipped, and a repeat is then caught only by the claim taken in the commit itself.
    const std::shared_ptr<const SupplierPayables> payables =
        container.read(areaRegistryProvider)->services().find<SupplierPayables>();
    if (!payables)
        return std::nullopt;
    // Both sides are trimmed and case is ignored, so a held " inv-104 " matches "INV-104" read
    // from the document. The number returned is the one read, not the register's spelling.
    for (const QString& held : payables->invoiceNumbers(container, supplierId)) {
        if (held.trimmed().compare(number, Qt::CaseInsensitive) == 0)
            return number;
    }
    return std::nullopt;
}

} // namespace

// Worked out afresh from the extraction and the file's bytes at each call. The result can be
// empty, and callers must allow for it: findUnfinishedCommit then matches no entry and
// commitPlanFor falls back to random ids.
QString InvoiceImportSession::invoiceIdentity() const { return invoiceIdentityOf(state_.extraction, state_.fileBytes); }

// Sorts the supplier's open journal entries into the one for the loaded invoice and the rest. Only
// the first sets unfinishedCommitId, which makes the next commit resume; the others are merely
// named in a message. It runs again after a failed commit and after a give-up, because both can
// change what the journal holds.
void InvoiceImportSession::findUnfinishedCommit()
{
    const QString identity = invoiceIdentity();
    knownIdentity_ = identity;
    InvoiceImportCommit commit(container_);
    // Without an identity no entry is taken for this invoice's, so every unfinished one is listed
    // among the others.
    const std::optional<OperationEntry> own = identity.isEmpty() ? std::nullopt : commit.unfinishedOf(supplierId_, identity);
    QStringList others;
    for (const OperationEntry& entry : commit.unfinished(supplierId_)) {
        if (!own || entry.id != own->id)
            others.append(entry.label);
    }
    update([&own, &others](InvoiceImportState& s) {
        s.unfinishedCommitId = own ? std::optional(own->id) : std::nullopt;
        // A message already showing, such as the failure commitChanges has just stored, is more
        // specific and is kept. The id above is set before this return, since a retry needs it
        // whichever message is shown.
        if (s.commitError)
            return;
        if (own && own->problem)
            s.commitError = QStringLiteral("An earlier commit of this invoice is unfinished: ") + *own->problem
                + QStringLiteral(" Commit finishes it.");
        else if (!others.isEmpty())
            s.commitError = QStringLiteral("An earlier commit from this supplier is unfinished (") + others.join(QStringLiteral("; "))
                + QStringLiteral("): load that invoice again to finish it or give it up.");
    });
}

// The checks before the loop write nothing to the stores, so leaving at one of them needs no
// clean-up. The loop then plans and runs the commit, a second time only when the claim proves to
// be completed already and the user wants the invoice committed again.
QCoro::Task<> InvoiceImportSession::commitChanges(Notice notice, Confirm confirm)
{
    // The session can be destroyed while a dialog or the commit is awaited, so self is tested
    // after each wait before a member is touched. The progress callback holds the same guarded
    // pointer.
    const QPointer self(this);
    const std::optional<Supplier> found = supplier();
    if (state_.committing || state_.committed || !found)
        co_return;
    if (const QString quantities = unconfirmedQuantitiesText(state_.lines); !quantities.isEmpty()) {
        const QString title = QStringLiteral("Confirm quantities first");
        co_await notice(title, quantities);
        if (self)
            setStep(kStockReceiptStep);
        co_return;
    }
    if (const QList<DuplicateActionConflict> conflicts = findDuplicateActionConflicts(state_.lines); !conflicts.isEmpty()) {
        const QString title = kDuplicateActionsTitle;
        const QString text = duplicateActionsText(conflicts);
        co_await notice(title, text);
        if (self)
            setStep(kPriceReviewStep);
        co_return;
    }
    if (!container_.read(shopifyCatalogueApiProvider)) {
        update([](InvoiceImportState& s) { s.commitError = PriceLabelsNotifier::kNotConnectedMessage; });
        co_return;
    }
    // An unfinished commit of this invoice goes on from its own frozen plan; a new one
    // asks first when the invoice is already on file, since committing it again would
    // receive its stock again.
    bool again = false;
    if (!state_.unfinishedCommitId) {
        if (const std::optional<QString> number = recordedInvoiceNumber(container_, state_, supplierId_)) {
            const QString question = QStringLiteral("Invoice %1 from %2 is already recorded \u2014 commit it again?")
                                         .arg(*number, found->name);
            // The answer is remembered: when the claim later reports the same invoice as
            // completed, the user is not asked a second time.
            again = co_await confirm(question);
            if (!self || !again)
                co_return;
        }
    }

    // The invoice's identity names its claim; a commit asked for again after one that
    // was done names the one it follows, so two devices asked again still commit once.
    QString identity = invoiceIdentity();
    // Two rounds at most. If the repeat's own claim is completed as well, the second round ends as
    // an ordinary failure showing the claim's message.
    for (int round = 0; round < 2; ++round) {
        InvoiceCommitPlan plan;
        try {
            // Planning has its own try because committing is not yet set here: a plan that cannot
            // be made only needs its error shown.
            plan = commitPlanFor(*found, identity);
        } catch (...) {
            const QString why = errorMessage(std::current_exception());
            update([&why](InvoiceImportState& s) { s.commitError = why; });
            co_return;
        }
        update([](InvoiceImportState& s) {
            s.committing = true;
            s.commitStatus = QStringLiteral("Updating catalogue prices\u2026");
            s.commitError.reset();
        });
        std::optional<InvoiceCommitPlan> done;
        std::optional<WorkClaim> committedBefore;
        QString failure;
        // Results and errors are carried out in locals because C++ does not allow co_await inside
        // a catch handler, and the question below has to be awaited.
        try {
            InvoiceImportCommit::Progress progress = [self](const QString& status) {
                if (self)
                    self->update([&status](InvoiceImportState& s) { s.commitStatus = status; });
            };
            InvoiceImportCommit commit(container_);
            commit.holdWarnings(kCommitWarningHold);
            const std::optional<QByteArray> pdf = state_.isPdf ? state_.fileBytes : std::nullopt;
            done = co_await commit.run(std::move(plan), std::move(progress), pdf);
        } catch (const WorkClaimRefused& e) {
            // Only a completed claim leads to the offer to commit again. A refusal for another
            // reason, such as a device still committing the invoice, stays a plain failure.
            failure = e.message();
            if (e.reason() == WorkClaimRefused::Reason::completed)
                committedBefore = e.holder();
        } catch (...) {
            failure = errorMessage(std::current_exception());
        }
        if (!self)
            co_return;
        if (committedBefore && round == 0) {
            update([](InvoiceImportState& s) {
                s.committing = false;
                s.commitStatus.reset();
            });
            if (!again) {
                const QString question = QStringLiteral("This invoice was already committed on %1 (%2) \u2014 commit it again?")
                                             .arg(committedBefore->deviceId,
                                                 committedBefore->claimedAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
                const bool yes = co_await confirm(question);
                if (!self || !yes)
                    co_return;
            }
            // With identity "A" completed by operation "op1", the next round runs as
            // "A/again:op1". The changed identity gives a new claim, and commitPlanFor derives new
            // record ids from it, so the repeat does not collide with the first commit's records.
            identity += QStringLiteral("/again:") + committedBefore->operationId;
            continue;
        }
        if (!done) {
            update([&failure](InvoiceImportState& s) {
                s.committing = false;
                s.commitError = failure;
            });
            // The failed run may have left its journal entry open. Reading the journal again picks
            // up that entry's id, so the next Commit finishes it instead of starting another.
            findUnfinishedCommit();
            co_return;
        }
        // A save still waiting on the timer would write back the import draft that the commit has
        // cleared, so the timer is stopped and further saving is suspended.
        draftSaveTimer_.stop();
        update([&done](InvoiceImportState& s) {
            s.committing = false;
            s.committed = true;
            s.draftSavingSuspended = true;
            // The plan as it was run, late steps included, is what rollBack works from.
            s.commitRecord = done;
            s.commitStatus = done->summary();
            s.unfinishedCommitId.reset();
        });
        co_return;
    }
}

// Gathers the session's state into one request and writes nothing. The ids are seeded with the
// supplier as well as the identity, so the same invoice number from two suppliers gives different
// records; without an identity they are random.
InvoiceCommitPlan InvoiceImportSession::commitPlanFor(const Supplier& supplier, const QString& identity) const
{
    const std::shared_ptr<platform::AuthService> auth = container_.read(authServiceProvider);
    const std::optional<platform::AuthUser> user = auth ? auth->currentUser() : std::nullopt;
    InvoiceCommitAsk ask;
    // Reusing the unfinished id makes the run continue that entry from its frozen inputs, whatever
    // the rest of this plan says. Otherwise a fresh id starts a new entry.
    ask.operationId = state_.unfinishedCommitId.value_or(platform::uuidV4());
    ask.invoiceIdentity = identity;
    ask.supplierId = supplierId_;
    ask.supplierName = supplier.name;
    ask.fileName = state_.fileName;
    ask.lines = state_.lines;
    ask.allocations = state_.allocations;
    ask.poMode = state_.poMode;
    ask.selectedPoId = state_.selectedPoId;
    ask.roundMode = roundMode();
    ask.now = container_.read(clockProvider)();
    if (user && !user->email.isEmpty())
        ask.email = user->email;
    ask.isPdf = state_.isPdf;
    ask.hasPdfBytes = state_.isPdf && state_.fileBytes.has_value();
    ask.addToCatalogue = state_.addToCatalogue;
    ask.extraction = state_.extraction;
    ask.invoiceTotal = state_.invoiceTotal;
    ask.payablesAmount = state_.payablesAmount;
    ask.hint = state_.hint;
    // Ids made from the invoice: the same plan on another device names the same records.
    const std::function<QString()> ids =
        identity.isEmpty() ? std::function<QString()>([] { return platform::uuidV4(); }) : idsFrom(supplierId_ + u'/' + identity);
    return planInvoiceCommit(
        ask, container_.read(supplierCatalogueProvider), container_.read(allProductsUnfilteredProvider).valueOr({}), ids);
}

// Closes the journal entry only: steps already done in the stores are not reversed.
QCoro::Task<> InvoiceImportSession::giveUpCommit(QString why)
{
    const QPointer self(this);
    if (!state_.unfinishedCommitId)
        co_return;
    const QString id = *state_.unfinishedCommitId;
    InvoiceImportCommit commit(container_);
    co_await commit.giveUp(id, why);
    if (!self)
        co_return;
    // The old error is cleared first because findUnfinishedCommit leaves an existing one in place,
    // which would hide its note about other unfinished commits.
    update([](InvoiceImportState& s) { s.commitError.reset(); });
    findUnfinishedCommit();
}

// Needs the record of a finished commit, and does nothing while a rollback is running or after one
// has succeeded. A failed one leaves rolledBack false and the record in place, so it can be asked
// for again.
QCoro::Task<> InvoiceImportSession::rollBack()
{
    const QPointer self(this);
    if (!state_.commitRecord || state_.rollingBack || state_.rolledBack)
        co_return;
    // Copied so that the rollback works on a fixed record even if the state changes while it is
    // awaited.
    const InvoiceCommitPlan record = *state_.commitRecord;
    update([](InvoiceImportState& s) {
        s.rollingBack = true;
        s.rollbackStatus = QStringLiteral("Reversing inventory\u2026");
    });
    std::optional<InvoiceRollbackResult> done;
    QString failure;
    try {
        InvoiceImportRollback::Progress progress = [self](const QString& status) {
            if (self)
                self->update([&status](InvoiceImportState& s) { s.rollbackStatus = status; });
        };
        InvoiceImportRollback rollback(container_);
        done = co_await rollback.run(record, std::move(progress));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    update([&](InvoiceImportState& s) {
        s.rollingBack = false;
        if (done) {
            s.rolledBack = true;
            s.rollbackStatus.reset();
            s.rollbackKept = done->kept;
        } else {
            s.rollbackStatus = QStringLiteral("Rollback error: ") + failure;
        }
    });
}

} // namespace ravelin
