#pragma once

#include "models/bar/bar_tab_write_off.h"
#include "repositories/firestore_repository.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace ravelin {

// Bar tabs closed without a sale, one document per write-off named by its id.
class FirestoreBarTabWriteOffRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("bar_tab_write_offs");

    FirestoreBarTabWriteOffRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Creates the write-off's document; one already stored (a second attempt after a
    // lost answer, or the kept copy stored again) is left as it is.
    QCoro::Task<> create(BarTabWriteOff writeOff) const;
    // Newest first.
    QCoro::Task<QList<BarTabWriteOff>> getAll() const;
    // Marks it reinstated now while the store still holds it written off (its update
    // time a precondition, read again when another device wrote it meanwhile): true
    // when this call marked it, false when it was reinstated already (on this device or
    // another). Fails when no such document exists.
    QCoro::Task<bool> markReinstated(QString id, QDateTime at) const;
    // Puts back a mark this device made whose tab could not be opened.
    QCoro::Task<> unmarkReinstated(QString id) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
