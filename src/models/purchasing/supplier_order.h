#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class SupplierOrderStatus { draft, sent, received, partial };
inline constexpr std::array<const char*, 4> kSupplierOrderStatusNames = {"draft", "sent", "received", "partial"};
// "Draft", "Sent", "Received", "Partial".
QString supplierOrderStatusLabel(SupplierOrderStatus status);

// One line of a purchase order: cases (or bottles when the pack size is 1) at a price
// per case (or per bottle), in pounds.
struct SupplierOrderLine {
    static inline const QString kSupplierProductId = QStringLiteral("supplierProductId");
    static inline const QString kShopifyVariantId = QStringLiteral("shopifyVariantId");
    static inline const QString kProductName = QStringLiteral("productName");
    static inline const QString kVariantTitle = QStringLiteral("variantTitle");
    static inline const QString kSupplierCode = QStringLiteral("supplierCode");
    static inline const QString kCasesOrdered = QStringLiteral("casesOrdered");
    static inline const QString kUnitPrice = QStringLiteral("unitPrice");
    static inline const QString kPackSize = QStringLiteral("packSize");

    std::optional<QString> supplierProductId;
    QString shopifyVariantId;
    QString productName;
    std::optional<QString> variantTitle;
    std::optional<QString> supplierCode;
    int casesOrdered = 0;
    double unitPrice = 0;
    int packSize = 1;

    bool operator==(const SupplierOrderLine&) const = default;

    // The product name, then " — " and the variant title when the line has one.
    QString title() const { return variantTitle ? productName + QStringLiteral(" — ") + *variantTitle : productName; }
    // Pounds, not rounded.
    double lineTotal() const { return casesOrdered * unitPrice; }
    // What receiving the line adds to stock.
    int bottles() const { return casesOrdered * packSize; }
    // An off-catalogue line names no shop variant and adds no stock.
    bool isOffCatalogue() const { return shopifyVariantId.isEmpty(); }

    QVariantMap toMap() const;
    static SupplierOrderLine fromMap(const QVariantMap& map);
};

// A purchase order to one supplier.
struct SupplierOrder {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kSupplierId = QStringLiteral("supplierId");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");
    static inline const QString kSentAt = QStringLiteral("sentAt");
    static inline const QString kNotes = QStringLiteral("notes");
    static inline const QString kLines = QStringLiteral("lines");
    static inline const QString kShopifyPurchaseOrderId = QStringLiteral("shopifyPurchaseOrderId");
    static inline const QString kShopifyPurchaseOrderName = QStringLiteral("shopifyPurchaseOrderName");
    static inline const QString kReceivedAt = QStringLiteral("receivedAt");
    static inline const QString kRequestIds = QStringLiteral("requestIds");

    QString id;
    QString supplierId;
    SupplierOrderStatus status = SupplierOrderStatus::draft;
    QDateTime createdAt;
    std::optional<QDateTime> sentAt;
    std::optional<QString> notes;
    QList<SupplierOrderLine> lines;
    std::optional<QString> shopifyPurchaseOrderId;
    std::optional<QString> shopifyPurchaseOrderName;
    std::optional<QDateTime> receivedAt;
    // The customer requests put on the order, by id: a device taking over an unfinished
    // ordering of one finds its line here rather than adding it again. Stored only when
    // there are some; an order without the field has none.
    QStringList requestIds;

    bool operator==(const SupplierOrder&) const = default;

    // The sum of the line totals in pounds, not rounded; 0 without lines.
    double totalCost() const;

    QVariantMap toMap() const;
    // Fails (ravelin::Error) without its id, supplier or creation time, or with a line
    // missing its variant id, name, quantity, price or pack size. An unknown status
    // reads as a draft; a sent or received time that is not a date reads as absent.
    static SupplierOrder fromMap(const QVariantMap& map);

    // A new draft order of the lines to the supplier, with a fresh version-4 id, made at
    // the time given; nothing is written.
    static SupplierOrder create(QList<SupplierOrderLine> lines, QString supplierId, QDateTime createdAt,
        std::optional<QString> notes = std::nullopt);
};

} // namespace ravelin
