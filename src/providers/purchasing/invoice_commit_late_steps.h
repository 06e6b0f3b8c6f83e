#pragma once

#include "models/operation_entry.h"
#include "utils/purchasing/invoice_commit_plan.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class OperationJournal;

// What the late steps of a commit share with it: the journal and entry they record
// their steps in, the status line, and how long a warning stays on it.
struct LateCommitSteps {
    state::ProviderContainer& container;
    std::shared_ptr<OperationJournal> journal;
    OperationEntry& entry;
    std::function<void(const QString&)> tell;
    std::function<QDateTime()> clock;
    std::chrono::milliseconds hold{0};
};

// The draft products of an invoice read from a PDF, each recorded as it is made (an
// answer lost while making one is read back from the store's products of its title
// before it is made again), with their catalogue rows, stock, shelf labels and default
// levels. A product that failed is listed and the rest go on; a product the store made
// before failing is recorded, so the rollback removes it. Gives what was done.
QCoro::Task<NewProductsDone> commitNewProducts(LateCommitSteps steps, InvoiceCommitPlan plan, NewProductsDone done);

// The payables invoice at its frozen id, or the one on file of the same number, and its
// PDF when given (a PDF already on the invoice on file is kept).
QCoro::Task<NewProductsDone> commitStockInvoice(
    LateCommitSteps steps, InvoiceCommitPlan plan, NewProductsDone done, std::optional<QByteArray> pdf);

// The key the stock of a new product's row is added under.
QString newProductStockKey(const QString& operationId, qsizetype draft, qsizetype row, int attempt);

} // namespace ravelin
