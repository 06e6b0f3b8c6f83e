#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// Whether a shelf label still has to be changed.
enum class PriceLabelStatus { pending, acknowledged };
inline constexpr std::array<const char*, 2> kPriceLabelStatusNames = {"pending", "acknowledged"};

// How a price went to the online store: as the selling price, or as the crossed-out
// compare-at price with the selling price left alone.
enum class PriceUpdateMode { sellAtRrp, compareAtRrp };
inline constexpr std::array<const char*, 2> kPriceUpdateModeNames = {"sellAtRrp", "compareAtRrp"};

// One shelf label that has to be changed after a selling-price change, or printed for
// the first time for a product just created: one document of "price_label_changes"
// under its id.
struct PriceLabelChange {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kSupplierId = QStringLiteral("supplierId");
    static inline const QString kSupplierName = QStringLiteral("supplierName");
    static inline const QString kShopifyProductId = QStringLiteral("shopifyProductId");
    static inline const QString kShopifyVariantId = QStringLiteral("shopifyVariantId");
    static inline const QString kProductName = QStringLiteral("productName");
    static inline const QString kVariantTitle = QStringLiteral("variantTitle");
    static inline const QString kOldPrice = QStringLiteral("oldPrice");
    static inline const QString kNewPrice = QStringLiteral("newPrice");
    static inline const QString kPriceMode = QStringLiteral("priceMode");
    static inline const QString kCurrency = QStringLiteral("currency");
    static inline const QString kChangedAt = QStringLiteral("changedAt");
    static inline const QString kDigitalConfirmed = QStringLiteral("digitalConfirmed");
    static inline const QString kLabelStatus = QStringLiteral("labelStatus");
    static inline const QString kLabelAcknowledgedAt = QStringLiteral("labelAcknowledgedAt");
    static inline const QString kIsNewProduct = QStringLiteral("isNewProduct");

    QString id;
    QString supplierId;
    QString supplierName;
    QString shopifyProductId;
    QString shopifyVariantId;
    QString productName;
    std::optional<QString> variantTitle;
    double oldPrice = 0;
    double newPrice = 0;
    PriceUpdateMode priceMode = PriceUpdateMode::sellAtRrp;
    QString currency = QStringLiteral("GBP");
    QDateTime changedAt;
    bool digitalConfirmed = true;
    PriceLabelStatus labelStatus = PriceLabelStatus::pending;
    std::optional<QDateTime> labelAcknowledgedAt;
    bool isNewProduct = false;

    bool operator==(const PriceLabelChange&) const = default;

    // The entry for a price the online store already carries: a new id, pending.
    static PriceLabelChange create(QString supplierId, QString supplierName, QString shopifyProductId,
        QString shopifyVariantId, QString productName, double oldPrice, double newPrice, PriceUpdateMode priceMode,
        QDateTime now, std::optional<QString> variantTitle = std::nullopt);
    // The entry for a product just created: a new id, an old price of 0, sold at the
    // given price, not yet confirmed in the online store, no variant title.
    static PriceLabelChange createForNewProduct(QString productName, QString shopifyProductId,
        QString shopifyVariantId, QString supplierId, QString supplierName, double newPrice, QDateTime now);

    // The keys in their order; the variant title and the acknowledgement only when
    // present, isNewProduct only when true; times as local ISO text.
    QVariantMap toMap() const;
    // Throws ravelin::Error for a missing id, supplier, product or variant field, a
    // price that is not a number or a time that is not ISO text.
    static PriceLabelChange fromMap(const QVariantMap& map);
};

} // namespace ravelin
