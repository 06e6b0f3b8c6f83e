#pragma once

#include "models/stock/spot_check_config.h"
#include "repositories/firestore_repository.h"

namespace ravelin {

// Counting sessions with their items, and the daily spot-check settings.
class FirestoreStockTakeRepository : public FirestoreRepository {
public:
    static inline const QString kSessions = QStringLiteral("stock_takes");
    static inline const QString kItems = QStringLiteral("items");
    static inline const QString kConfig = QStringLiteral("config");
    static inline const QString kSpotCheck = QStringLiteral("spotCheck");

    FirestoreStockTakeRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The defaults when the store has no spot-check document.
    QCoro::Task<SpotCheckConfig> getSpotCheckConfig() const;
    // Merges these fields (plain values or array transforms) into the spot-check
    // document, so that what other devices changed in its other fields stays.
    QCoro::Task<> mergeSpotCheck(QVariantMap fields) const;
};

} // namespace ravelin
