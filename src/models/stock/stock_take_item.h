#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

enum class StockTakeItemStatus { pending, counted, skipped };

QString storedName(StockTakeItemStatus status);
QString textForm(StockTakeItemStatus status);

// One variant of a session, stored in the session's "items" under the last segment of
// its variant id. Expected and on-hand are the online store's available and on-hand
// quantities at the session's location when the item was made; the count is absolute.
struct StockTakeItem {
    static inline const QString kVariantId = QStringLiteral("variantId");
    static inline const QString kProductId = QStringLiteral("productId");
    static inline const QString kProductTitle = QStringLiteral("productTitle");
    static inline const QString kVariantTitle = QStringLiteral("variantTitle");
    static inline const QString kSku = QStringLiteral("sku");
    static inline const QString kBarcode = QStringLiteral("barcode");
    static inline const QString kInventoryItemId = QStringLiteral("inventoryItemId");
    static inline const QString kExpectedQty = QStringLiteral("expectedQty");
    static inline const QString kOnHandQty = QStringLiteral("onHandQty");
    static inline const QString kRetailPrice = QStringLiteral("retailPrice");
    static inline const QString kUnitCost = QStringLiteral("unitCost");
    static inline const QString kCountedQty = QStringLiteral("countedQty");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kCountedAt = QStringLiteral("countedAt");
    static inline const QString kCountedByDevice = QStringLiteral("countedByDevice");
    static inline const QString kCorrectionApplied = QStringLiteral("correctionApplied");
    static inline const QString kCorrectionAppliedAt = QStringLiteral("correctionAppliedAt");
    static inline const QString kUpdatedAt = QStringLiteral("updatedAt");

    QString variantId;
    QString productId;
    QString productTitle;
    QString variantTitle;
    std::optional<QString> sku;
    std::optional<QString> barcode;
    QString inventoryItemId;
    qint64 expectedQty = 0;
    qint64 onHandQty = 0;
    std::optional<double> retailPrice; // pounds
    std::optional<double> unitCost; // pounds
    std::optional<qint64> countedQty;
    StockTakeItemStatus status = StockTakeItemStatus::pending;
    std::optional<QDateTime> countedAt; // the first count, kept through recounts
    std::optional<QString> countedByDevice;
    bool correctionApplied = false;
    std::optional<QDateTime> correctionAppliedAt;
    QDateTime updatedAt;

    bool operator==(const StockTakeItem&) const = default;

    // The text after the last "/" of the variant id (all of it without one).
    static QString docIdOf(const QString& variantId);
    QString docId() const { return docIdOf(variantId); }

    // Counted, and the count differs from the expected (available) quantity.
    bool hasDiscrepancy() const { return countedQty && *countedQty != expectedQty; }
    // Still waiting: pending, or counted with a difference not yet applied.
    bool isOpen() const;

    // Optional fields only when set.
    QVariantMap toMap() const;
    // Throws ravelin::Error when an identity or title field is not text, expectedQty is
    // no number or updatedAt is not readable ISO-8601 text; an unreadable countedAt or
    // correctionAppliedAt reads as none.
    static StockTakeItem fromMap(const QVariantMap& map);
};

} // namespace ravelin
