#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

// A customer of the online store, as the customer list and the till's picker show it.
struct ShopifyCustomer {
    QString id; // global id
    QString displayName; // empty when the store gives none
    std::optional<QString> email;
    std::optional<QString> phone;
    qint64 numberOfOrders = 0;
    QString amountSpent = QStringLiteral("0.00"); // decimal text
    QString currencyCode = QStringLiteral("GBP");
    QDateTime createdAt; // UTC
    std::optional<QDateTime> lastOrderAt; // the last order's processedAt
    std::optional<QString> defaultAddress; // address1, city and country joined by ", "
    QStringList tags;

    bool operator==(const ShopifyCustomer&) const = default;

    // Reads a customer node of the store. A node without an `id` text or a readable
    // ISO-8601 `createdAt` cannot be read: it fails, naming what is missing.
    static ShopifyCustomer fromJson(const QJsonObject& node);
};

// What a new customer is created with; a field left none is not sent.
struct NewCustomer {
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> email;
    std::optional<QString> phone;
};

} // namespace ravelin
