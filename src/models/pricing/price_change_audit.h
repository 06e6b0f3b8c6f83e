#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// Which value of a variant changed: its inventory item's unit cost or its selling price.
enum class PriceChangeType { costPrice, sellPrice };
inline constexpr std::array<const char*, 2> kPriceChangeTypeNames = {"costPrice", "sellPrice"};

// One cost or selling-price change an import or a promotion pushed to the online
// store: one document of "price_audit" under its id, written and never read back.
struct PriceChangeAudit {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kImportSessionId = QStringLiteral("importSessionId");
    static inline const QString kSupplierId = QStringLiteral("supplierId");
    static inline const QString kSupplierName = QStringLiteral("supplierName");
    static inline const QString kShopifyVariantId = QStringLiteral("shopifyVariantId");
    static inline const QString kProductName = QStringLiteral("productName");
    static inline const QString kVariantTitle = QStringLiteral("variantTitle");
    static inline const QString kChangeType = QStringLiteral("changeType");
    static inline const QString kOldValue = QStringLiteral("oldValue");
    static inline const QString kNewValue = QStringLiteral("newValue");
    static inline const QString kCurrency = QStringLiteral("currency");
    static inline const QString kChangedAt = QStringLiteral("changedAt");
    static inline const QString kInvoiceFileName = QStringLiteral("invoiceFileName");
    static inline const QString kChangedByEmail = QStringLiteral("changedByEmail");

    QString id;
    // The same for every record one import or promotion writes.
    QString importSessionId;
    QString supplierId;
    QString supplierName;
    QString shopifyVariantId;
    QString productName;
    std::optional<QString> variantTitle;
    PriceChangeType changeType = PriceChangeType::sellPrice;
    double oldValue = 0;
    double newValue = 0;
    QDateTime changedAt;
    std::optional<QString> invoiceFileName; // the invoice or price sheet it came from
    std::optional<QString> changedByEmail;

    bool operator==(const PriceChangeAudit&) const = default;

    // Optional parts of a new record.
    struct Extras {
        std::optional<QString> variantTitle;
        std::optional<QString> invoiceFileName;
        std::optional<QString> changedByEmail;
    };
    // A record with a new id, made at `now`.
    static PriceChangeAudit create(QString importSessionId, QString supplierId, QString supplierName,
        QString shopifyVariantId, QString productName, PriceChangeType changeType, double oldValue, double newValue,
        QDateTime now, Extras extras = {});

    // The keys in their order, the optional ones only when present; the currency is
    // always "GBP" and the time local ISO text.
    QVariantMap toMap() const;
};

} // namespace ravelin
