#pragma once

#include <QJsonObject>
#include <QString>

namespace ravelin {

// A stock location of the online store.
struct ShopifyLocation {
    QString id;
    QString name;
    bool isActive = true;

    bool operator==(const ShopifyLocation&) const = default;

    // Reads a location node (`id`, `name`, `isActive`); fails when `id` or `name` is
    // not text. A node without `isActive` is active.
    static ShopifyLocation fromJson(const QJsonObject& node);
};

} // namespace ravelin
