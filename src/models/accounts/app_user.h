#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace ravelin {

// A member of staff who is selected on a device by PIN.
struct AppUser {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kPinHash = QStringLiteral("pinHash");
    static inline const QString kRoleId = QStringLiteral("roleId");
    static inline const QString kIsActive = QStringLiteral("isActive");
    static inline const QString kLastUpdated = QStringLiteral("lastUpdated");

    QString id;
    QString name;
    // The PIN's stored form (see platform::PinHash); the PIN itself is never stored.
    QString pinHash;
    QString roleId;
    bool isActive = true;
    // Local time of the last save, stored as ISO-8601 text without a zone.
    QDateTime lastUpdated;

    bool operator==(const AppUser&) const = default;

    // First letters of the first and last of the name's parts, in capitals; one part
    // gives its first letter, an empty name "?".
    QString initials() const;

    // The stored form of a new PIN: salted and slow, so run it off the UI thread.
    static QString hashPin(const QString& pin);
    // Whether the PIN matches a stored form, old or new.
    static bool verifyPin(const QString& pin, const QString& storedHash);

    QVariantMap toMap() const;
    // Throws ravelin::Error unless id, name, pinHash, roleId and lastUpdated are texts
    // (lastUpdated an ISO-8601 date and time); a missing isActive reads as true.
    static AppUser fromMap(const QVariantMap& map);
};

} // namespace ravelin
