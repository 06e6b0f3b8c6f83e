#pragma once

#include "models/operation_entry.h"
#include "utils/purchasing/invoice_commit_plan.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Committing a reviewed invoice import, on this device's operation journal (kind
// "invoiceImportCommit", id the plan's): the plan is frozen in the entry before the
// first write, the invoice is claimed (the supplier and its number, else its lines as
// read), and each step is recorded as it ends, so that a retry or a start after a kill
// goes on after the last step done and never writes twice what succeeded. In order: the
// supplier catalogue's costs, ABVs and pack sizes; the unit costs, one request a line,
// the lines sent counted in the entry every 25; every selling price in one call (the
// client sends a request per product) and the cached catalogue patched; the shelf
// labels at their frozen ids; the stock in one adjustment ("received") made ready once
// and sent, again after a lost answer, under one key made from the invoice (from the
// linked order, whose delivery it claims too, so that an order received elsewhere is
// not received again), so that the online store adds it at most once; the purchase
// order (a new one stored whole once, or an existing one's status and time received
// written alone under the version read, unless it is gone or received already); the
// price audit at its frozen ids; the invoice template's use; and for an invoice read
// from a PDF, its draft products and its payables invoice; the import draft cleared
// when it is of this invoice; the claims completed. A failure keeps the entry open
// with its problem, for Commit to finish or a person to give up; one before anything
// was written forgets it and frees the claim.
class InvoiceImportCommit {
public:
    using Progress = std::function<void(const QString& status)>;

    explicit InvoiceImportCommit(state::ProviderContainer& container) : container_(container) {}

    // The supplier's unfinished commits on this device, oldest first.
    QList<OperationEntry> unfinished(const QString& supplierId) const;
    // The unfinished commit of that invoice of the supplier (invoiceIdentityOf), if any:
    // another invoice's is never finished in its place.
    std::optional<OperationEntry> unfinishedOf(const QString& supplierId, const QString& invoiceIdentity) const;
    // Runs the plan, or finishes the unfinished one of the same id from its frozen
    // inputs; `progress` sees each step's status text. The invoice is claimed first
    // (InvoiceCommitPlan::work): WorkClaimRefused while another device commits it, or
    // once it is committed (completed). For an invoice read from a PDF,
    // then the draft products and the payables invoice with the PDF given (none after a
    // restart: the invoice is then recorded without it). Gives the plan run, with what
    // those late steps did.
    QCoro::Task<InvoiceCommitPlan> run(InvoiceCommitPlan plan, Progress progress, std::optional<QByteArray> pdf = std::nullopt);
    // How long a warning (a draft that failed, a PDF not saved) stays on the status line
    // before the commit goes on; none by default.
    void holdWarnings(std::chrono::milliseconds hold) { hold_ = hold; }
    // Ends the unfinished commit without doing more: what the stores did stays done.
    QCoro::Task<> giveUp(QString operationId, QString why);

private:
    state::ProviderContainer& container_;
    std::chrono::milliseconds hold_{0};
};

// The key the stock adjustment of an operation is sent under.
QString invoiceCommitStockKey(const QString& operationId, int attempt = 0);

} // namespace ravelin
