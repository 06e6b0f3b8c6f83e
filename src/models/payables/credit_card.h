#pragma once

#include "models/payables/bank_account_config.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// A credit-card account of the shop, in "cc_cards": its name, whether it is still in
// use, and the CSV columns of its statements once an import has saved them. A card
// without the flag is active.
struct CreditCard {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kIsActive = QStringLiteral("isActive");
    static inline const QString kSavedMapping = QStringLiteral("savedMapping");

    QString id;
    QString name;
    bool isActive = true;
    std::optional<CsvColumnMapping> savedMapping;

    bool operator==(const CreditCard&) const = default;

    QVariantMap toMap() const;
    static CreditCard fromMap(const QVariantMap& map);
};

} // namespace ravelin
