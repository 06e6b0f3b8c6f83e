#pragma once

#include "platform/error.h"
#include "repositories/firestore_repository.h"

namespace ravelin {

// Writes made without a store id would land in the shared placeholder store, where no
// device would ever read them: they are refused instead.
inline void requireStoreForWrite(const FirestoreRepository& repository)
{
    if (repository.storeId().isEmpty())
        throw Error(QStringLiteral("No store is connected: set the online store in Settings before saving."));
}

} // namespace ravelin
