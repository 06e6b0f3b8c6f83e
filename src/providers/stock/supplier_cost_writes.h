#pragma once

#include "models/operation_entry.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// One variant's supplier cost to write, as asked on the missing-cost screen.
struct SupplierCostAsk {
    QString variantId;
    QString inventoryItemId;
    QString title;
    double cost = 0; // pounds ex VAT, above 0

    bool operator==(const SupplierCostAsk&) const = default;
};

// What one run of a batch of supplier costs settled.
struct SupplierCostsOutcome {
    QString operationId;
    // The costs the store now holds for the variants settled in this run (this batch's,
    // and those found set elsewhere), as patched into the catalogue.
    QMap<QString, double> landed;
    qsizetype written = 0;
    qsizetype setElsewhere = 0;
    // Titles of the items the store refused, and of those whose outcome is not known
    // yet (an answer lost): the operation stays open for those.
    QStringList refused;
    QStringList unconfirmed;
    // Why the run stopped short (not connected, the journal not written, a read back
    // failed); what is not settled stays open.
    std::optional<QString> failure;
    // The ask was dropped and the open batch finished instead.
    bool finishedOpen = false;

    // The words the screen shows.
    QString message() const;
};

// Supplier costs written to the online store as one journaled operation: the costs frozen
// when asked, sent many a request (every request recorded as may-have-been-sent in one
// entry write before the first leaves, and each one's outcome marked after it), a refused request sent again an item at a time to name each refusal, and one
// catalogue patch at the end. A request whose answer was lost leaves its step unknown and
// the operation open; finishing it reads the variants' costs back from the store before
// anything is sent again, and a variant found with another cost is left as it is (set by
// hand or by another device meanwhile).
class SupplierCostWrites {
public:
    static inline const QString kJournalKind = QStringLiteral("supplierCosts");
    static inline const QString kNotConnected = QStringLiteral("Not connected to Shopify.");

    explicit SupplierCostWrites(state::ProviderContainer& container) : container_(container) {}

    // Runs the batch; while one is open, that one is finished instead and the ask dropped.
    QCoro::Task<SupplierCostsOutcome> run(QList<SupplierCostAsk> costs);
    QCoro::Task<SupplierCostsOutcome> resume(QString operationId);
    QCoro::Task<> giveUp(QString operationId, QString why);
    // The open batches of this device, oldest first.
    QList<OperationEntry> unfinished() const;
    static QList<SupplierCostAsk> asksOf(const OperationEntry& entry);

private:
    QCoro::Task<SupplierCostsOutcome> drive(OperationEntry entry, bool resumed);

    state::ProviderContainer& container_;
};

} // namespace ravelin
