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

    // Sets the write-off's document whole, so writing it again changes nothing.
    QCoro::Task<> create(BarTabWriteOff writeOff) const;
    // Newest first.
    QCoro::Task<QList<BarTabWriteOff>> getAll() const;
    // Marks it reinstated now; fails when no such document exists.
    QCoro::Task<> markReinstated(QString id, QDateTime at) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
