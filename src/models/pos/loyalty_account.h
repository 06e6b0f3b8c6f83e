#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// A customer's loyalty record, one per online-store customer and shared by every till
// of the shop. The balance can fall below 0 when two tills redeem at once.
struct LoyaltyAccount {
    static inline const QString kCustomerId = QStringLiteral("customerId");
    static inline const QString kCustomerName = QStringLiteral("customerName");
    static inline const QString kCustomerEmail = QStringLiteral("customerEmail");
    static inline const QString kPointsBalance = QStringLiteral("pointsBalance");
    static inline const QString kTotalSpendPence = QStringLiteral("totalSpendPence");
    static inline const QString kLastUpdated = QStringLiteral("lastUpdated");

    QString customerId;
    QString customerName;
    std::optional<QString> customerEmail;
    qint64 pointsBalance = 0;
    qint64 totalSpendPence = 0;
    QDateTime lastUpdated;

    bool operator==(const LoyaltyAccount&) const = default;

    // The e-mail is written only when present. A document without a text customerId,
    // with a balance or spend that is not a whole number, or whose lastUpdated is not a
    // date fails the read; a missing lastUpdated reads as the current time.
    QVariantMap toMap() const;
    static LoyaltyAccount fromMap(const QVariantMap& map);

    // The document id of a customer id: the last path segment when the text reads as a
    // URI with a path ("gid://shopify/Customer/42" gives "42"), otherwise the text with
    // every character outside A–Z, a–z, 0–9, "_" and "-" made "_" (in the segment too,
    // so no id can step outside the collection).
    static QString safeId(const QString& customerId);
};

} // namespace ravelin
