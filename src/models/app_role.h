#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ravelin {

// A named set of permission keys.
struct AppRole {
    QString id;
    QString name;
    bool isSystem = false;
    QStringList permissions;
    // False when the stored role has no permission list at all.
    bool hasPermissions = true;

    bool operator==(const AppRole&) const = default;

    QVariantMap toMap() const;
    static AppRole fromMap(const QVariantMap& map, const QString& id = {});
};

} // namespace ravelin
