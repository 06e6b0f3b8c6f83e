#pragma once

#include "models/operation_entry.h"
#include "models/suppliers/supplier_product.h"
#include "models/suppliers/supplier_mapping_update.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The mapping writes that reach both the shared store and the online store, each an
// operation on this device's journal (kind kJournalKind), taking turns on the device:
// - mapRows: merges each row's mapping into the store (only the mapping's fields, read
//   from the store first, so a row already as asked is left alone and, for a restore, a
//   row mapped or archived meanwhile elsewhere is passed over), then rewrites the
//   backups of the products the rows go to and leave;
// - rewriteBackups: rewrites the backups of the products given;
// - backupAll: rewrites the backup of every product the store's active rows map to, and
//   of every product an operation of this device given up had left unwritten (one its
//   rows all left gets the empty list).
// A product's backup is built from the rows the store holds mapped to it, not from this
// device's list, which lags behind other devices; mapRows and rewriteBackups read them
// again after each write and write again while they changed meanwhile. The products are
// written kMetafieldsPerRequest at a time in id order, the last one written recorded, so
// a run carried on starts after it; a group whose answer was lost is read back first
// and only what differs is sent again. A failure leaves the operation open with its
// problem: it is carried on at the device's next start and before the next backupAll,
// and can be given up from the journal's list.
class MappingBackupRoad {
public:
    static inline const QString kJournalKind = QStringLiteral("supplierMappings");

    using Rows = MappingRowsToChange;
    struct Outcome {
        // The rows a mapRows passed over, as the store holds them.
        QList<SupplierProduct> passedOver;
        // The products whose backups were written.
        int products = 0;
        // Why the backups of a mapRows were not all written (the rows were); its
        // operation stays open.
        std::exception_ptr backupFailure;
    };

    explicit MappingBackupRoad(state::ProviderContainer& container) : container_(container) {}

    // `supplierOfRows` names the supplier of each row updated (by row id), as this
    // device's catalogue holds it.
    QCoro::Task<Outcome> mapRows(QList<SupplierMappingUpdate> updates, QHash<QString, QString> supplierOfRows,
        QStringList productsLeft, Rows which)
    {
        return mapRowsOn(container_, std::move(updates), std::move(supplierOfRows), std::move(productsLeft), which);
    }
    QCoro::Task<> rewriteBackups(QStringList productIds) { return rewriteOn(container_, std::move(productIds)); }
    QCoro::Task<int> backupAll() { return backupAllOn(container_); }

    // Carries on the open operation from where its entry stands.
    QCoro::Task<Outcome> resume(QString operationId) { return resumeOn(container_, std::move(operationId)); }
    // Carries on every open operation of this device, oldest first; a failure is logged
    // and leaves that one open.
    QCoro::Task<> resumeAll() { return resumeAllOn(container_); }
    // The open operations of this device, oldest first.
    QList<OperationEntry> unfinished() const { return unfinishedOn(container_); }

private:
    // The road is a handle: its work runs on the container given, which outlives it.
    static QCoro::Task<Outcome> mapRowsOn(state::ProviderContainer& container, QList<SupplierMappingUpdate> updates,
        QHash<QString, QString> supplierOfRows, QStringList productsLeft, Rows which);
    static QCoro::Task<> rewriteOn(state::ProviderContainer& container, QStringList productIds);
    static QCoro::Task<int> backupAllOn(state::ProviderContainer& container);
    static QCoro::Task<Outcome> resumeOn(state::ProviderContainer& container, QString operationId);
    static QCoro::Task<> resumeAllOn(state::ProviderContainer& container);
    static QList<OperationEntry> unfinishedOn(state::ProviderContainer& container);
    static QCoro::Task<Outcome> start(state::ProviderContainer& container, QString label, QJsonObject inputs);
    static QCoro::Task<Outcome> run(state::ProviderContainer& container, OperationEntry entry);

    state::ProviderContainer& container_;
};

} // namespace ravelin
