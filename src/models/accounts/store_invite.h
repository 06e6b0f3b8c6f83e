#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// An invite code's document in the root collection "invites", whose id is the code:
// the store it leads to, the account that issued it, and until when it admits
// accounts. An invite issued before invites expired has no expiry and stays valid
// until its code is regenerated.
struct StoreInvite {
    static inline const QString kStoreId = QStringLiteral("storeId");
    static inline const QString kCreatedBy = QStringLiteral("createdBy");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");
    static inline const QString kExpiresAt = QStringLiteral("expiresAt");

    // How long a new invite admits accounts.
    static constexpr int kLifetimeDays = 7;

    // "" when the document holds no text under storeId.
    QString storeId;
    QString createdBy;
    // None when the document has no expiry; an invalid date when it holds something
    // other than a timestamp there, which counts as expired.
    std::optional<QDateTime> expiresAt;

    bool operator==(const StoreInvite&) const = default;

    // A new invite of the account for the store, expiring kLifetimeDays after now.
    static StoreInvite issue(QString storeId, QString createdBy, const QDateTime& now);
    bool isExpiredAt(const QDateTime& now) const;

    // The document as written: createdAt is the server's time of the write.
    QVariantMap toMap() const;
    static StoreInvite fromMap(const QVariantMap& map);
};

} // namespace ravelin
