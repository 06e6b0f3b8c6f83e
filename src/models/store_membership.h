#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// An account's membership of a shop: the document of the account in the root
// collection "users". Its existence tells a set-up account from one that still needs
// setup; its store id names the shop's shared documents.
struct StoreMembership {
    static inline const QString kStoreId = QStringLiteral("storeId");
    static inline const QString kRole = QStringLiteral("role");
    static inline const QString kEmail = QStringLiteral("email");
    static inline const QString kInvite = QStringLiteral("invite");

    static inline const QString kAdmin = QStringLiteral("admin");
    static inline const QString kStaff = QStringLiteral("staff");

    // None when the document holds no text under storeId.
    std::optional<QString> storeId;
    QString role;
    QString email;
    // The invite code a joining account was admitted with, so that the database's rules
    // can check the code leads to the store; none for the account that created it.
    std::optional<QString> invite;

    bool operator==(const StoreMembership&) const = default;

    QVariantMap toMap() const;
    static StoreMembership fromMap(const QVariantMap& map);
};

} // namespace ravelin
