#pragma once

#include "models/bar/bar_menu_config.h"
#include "repositories/firestore_repository.h"

namespace ravelin {

// The printed bar menu structure, one document ("bar_menu_config/config") replaced
// whole on every save. A save names the version it was worked from, so a document
// another device wrote since is never overwritten.
class FirestoreBarMenuConfigRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("bar_menu_config");
    static inline const QString kDocument = QStringLiteral("config");

    // The configuration as read, and the version of the document it came from.
    struct Stored {
        BarMenuConfig config;
        bool exists = false;
        // Empty when the document does not exist, or when this device still has a
        // write of it on its way.
        QString updateTime;
    };

    FirestoreBarMenuConfigRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The built-in menus when the document does not exist (nothing is written). Fails
    // for a document it cannot read.
    QCoro::Task<Stored> get() const;
    // Replaces the document with the configuration while it is still the version read
    // (creates it when it did not exist); WritePreconditionError when another write
    // came first.
    QCoro::Task<> save(BarMenuConfig config, Stored read) const;
};

} // namespace ravelin
