#pragma once

#include "models/operation_entry.h"
#include "utils/purchasing/invoice_commit_plan.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// What a rollback left in place, each with why, in the order met.
struct InvoiceRollbackResult {
    QStringList kept;
};

// Rolling a committed invoice import back from its record, on this device's operation
// journal (kind "invoiceImportRollback", id the commit's): the record is frozen in the
// entry, and each step is marked done as it ends, so that a retry or a start after a
// kill goes on after the last step done. In order: the stock received taken off again
// ("shrinkage") in one adjustment made ready once and sent under one key; the selling
// prices read first and put back only where the store still holds the import's price
// (the restore worked out once and sent again as kept); the draft products deleted (one
// already gone is passed over); the catalogue rows added removed and those linked
// unlinked; the shelf labels still pending deleted, and for a printed one a label back
// to the old price queued; the payables invoice the import created deleted unless
// payments are recorded on it; the purchase order it created deleted. Costs, ABVs,
// pack sizes, the price audit and an order only marked received stay as they are.
// Without an online-store connection the stock, price and product steps are passed
// over.
class InvoiceImportRollback {
public:
    static inline const QString kJournalKind = QStringLiteral("invoiceImportRollback");
    // Why a rollback that still has stock, prices or draft products to reverse is not
    // begun without the online store's connection.
    static inline const QString kRollbackNotConnectedMessage = QStringLiteral(
        "Not connected to Shopify: this import's stock, prices and draft products can only be reversed there. Nothing "
        "was rolled back — connect the store in Settings and roll back again.");
    using Progress = std::function<void(const QString& status)>;

    explicit InvoiceImportRollback(state::ProviderContainer& container) : container_(container) {}

    // The confirmation's lines: "• 2 inventory adjustments", "• 1 catalogue entry", …,
    // "• Finance invoice" for an invoice the import created.
    static QStringList confirmationLines(const InvoiceCommitPlan& record);
    // The note under "Roll back this import", naming only what this record holds of the
    // stock adjustments, the prices, the draft products and a finance invoice it created:
    // "Reverses all inventory adjustments, restores original prices, deletes created
    // draft products, and removes the finance invoice." for all four; empty for none.
    static QString rollbackNote(const InvoiceCommitPlan& record);

    // The unfinished rollback of the commit on this device, if any.
    std::optional<OperationEntry> unfinished(const QString& commitId) const;
    // Runs the rollback of the record, or finishes the unfinished one of the same commit
    // from its frozen record. A failure keeps the entry open with its problem.
    QCoro::Task<InvoiceRollbackResult> run(InvoiceCommitPlan record, Progress progress);
    // Ends the unfinished rollback without doing more.
    QCoro::Task<> giveUp(QString commitId, QString why);

private:
    state::ProviderContainer& container_;
};

// The key the stock reversal of a commit is sent under.
QString invoiceRollbackStockKey(const QString& commitId, int attempt = 0);

} // namespace ravelin
