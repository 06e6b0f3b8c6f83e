#pragma once

#include "models/sales/payment_rate_config.h"
#include "repositories/firestore_repository.h"

#include <optional>

namespace ravelin {

// The configured card-fee rates, one document of the shared "config" collection,
// replaced whole on every change. A save names the version it was worked from, so a
// document another device wrote since is never overwritten.
class FirestorePaymentRatesRepository : public FirestoreRepository {
public:
    static inline const QString kConfig = QStringLiteral("config");
    static inline const QString kDocument = QStringLiteral("payment_rates");

    // The configuration as read (none when the document is missing or empty), and the
    // version of the document it came from.
    struct Stored {
        std::optional<PaymentRateConfig> config;
        bool exists = false;
        // Empty when the document does not exist, or when this device still has a write
        // of it on its way.
        QString updateTime;
    };

    FirestorePaymentRatesRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Failures reach the caller.
    QCoro::Task<Stored> get() const;
    // Replaces the document with the configuration while it is still the version read
    // (creates it when it did not exist); WritePreconditionError when another write came
    // first.
    QCoro::Task<> save(PaymentRateConfig config, Stored read) const;
};

} // namespace ravelin
