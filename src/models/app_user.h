#pragma once

#include <QString>
#include <QVariantMap>

namespace ravelin {

// A member of staff who is selected on a device by PIN.
struct AppUser {
    QString id;
    QString name;
    QString pinHash;
    QString roleId;
    bool isActive = true;
    QString lastUpdated;

    bool operator==(const AppUser&) const = default;

    // First letters of the first and last of the name's parts, in capitals; one part
    // gives its first letter, an empty name "?".
    QString initials() const;

    QVariantMap toMap() const;
    static AppUser fromMap(const QVariantMap& map, const QString& id = {});
};

} // namespace ravelin
