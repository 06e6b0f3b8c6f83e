#pragma once

#include "models/restock_origin.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// The supplier a line moves to and its price there; the rest of the line moves with it.
struct RestockMoveTarget {
    std::optional<QString> supplierId;
    std::optional<QString> supplierName;
    std::optional<QString> supplierCode;
    std::optional<double> unitPrice;
    std::optional<int> packSize;
    bool orderByBottle = false;
    bool chosenIsCheapest = false;

    bool operator==(const RestockMoveTarget&) const = default;
};

// What copyWith changes: the quantity always, the rest where given.
struct RestockItemChanges {
    qint64 qty = 1;
    std::optional<qint64> suggestedQty;
    std::optional<RestockReason> reason;
    std::optional<qint64> soldQty;
    std::optional<qint64> stockAtAdd;
    std::optional<qint64> thresholdAtAdd;
    std::optional<bool> qtyEdited;
    std::optional<double> unitPrice;
    std::optional<int> packSize;
    std::optional<double> cheapestBottleCost;
    std::optional<bool> chosenIsCheapest;
};

// One line of the supplier restock list (`restock_list/<id>`): a variant to buy from a
// supplier, priced from that supplier's offer. The stored map always holds all 27
// keys, absent optional ones as null. Numbers of any kind are read (integers cut
// toward zero); a document without a text id, or with a value of the wrong kind,
// cannot be read: fromMap throws ravelin::Error naming the field.
struct RestockItem {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kVariantId = QStringLiteral("variantId");
    static inline const QString kSupplierId = QStringLiteral("supplierId");
    static inline const QString kProductTitle = QStringLiteral("productTitle");
    static inline const QString kVariantTitle = QStringLiteral("variantTitle");
    static inline const QString kSku = QStringLiteral("sku");
    static inline const QString kProductId = QStringLiteral("productId");
    static inline const QString kImageUrl = QStringLiteral("imageUrl");
    static inline const QString kSupplierName = QStringLiteral("supplierName");
    static inline const QString kSupplierCode = QStringLiteral("supplierCode");
    static inline const QString kUnitPrice = QStringLiteral("unitPrice");
    static inline const QString kPackSize = QStringLiteral("packSize");
    static inline const QString kOrderByBottle = QStringLiteral("orderByBottle");
    static inline const QString kCheapestBottleCost = QStringLiteral("cheapestBottleCost");
    static inline const QString kChosenIsCheapest = QStringLiteral("chosenIsCheapest");
    static inline const QString kQty = QStringLiteral("qty");
    static inline const QString kSuggestedQty = QStringLiteral("suggestedQty");
    static inline const QString kReason = QStringLiteral("reason");
    static inline const QString kSoldQty = QStringLiteral("soldQty");
    static inline const QString kStockAtAdd = QStringLiteral("stockAtAdd");
    static inline const QString kThresholdAtAdd = QStringLiteral("thresholdAtAdd");
    static inline const QString kQtyEdited = QStringLiteral("qtyEdited");
    static inline const QString kSupplierChosen = QStringLiteral("supplierChosen");
    static inline const QString kAddedBy = QStringLiteral("addedBy");
    static inline const QString kAddedByDeviceId = QStringLiteral("addedByDeviceId");
    static inline const QString kAddedAt = QStringLiteral("addedAt");
    static inline const QString kSource = QStringLiteral("source");

    static inline const QString kUnknownProduct = QStringLiteral("(unknown product)");
    // What a line without a readable `addedAt` was added at: 1 January 2026, local time.
    static QDateTime defaultAddedAt();

    QString id;
    QString variantId;
    std::optional<QString> supplierId;
    QString productTitle = kUnknownProduct;
    std::optional<QString> variantTitle;
    std::optional<QString> sku;
    std::optional<QString> productId;
    std::optional<QString> imageUrl;
    std::optional<QString> supplierName;
    std::optional<QString> supplierCode;
    std::optional<double> unitPrice; // per bottle when orderByBottle, else per case
    std::optional<int> packSize;
    bool orderByBottle = false;
    std::optional<double> cheapestBottleCost;
    bool chosenIsCheapest = true;
    qint64 qty = 1;
    qint64 suggestedQty = 1;
    RestockReason reason = RestockReason::manual;
    qint64 soldQty = 0;
    qint64 stockAtAdd = 0;
    qint64 thresholdAtAdd = 0;
    bool qtyEdited = false;
    bool supplierChosen = false;
    std::optional<QString> addedBy;
    std::optional<QString> addedByDeviceId;
    QDateTime addedAt = defaultAddedAt();
    RestockSource source = RestockSource::list;

    bool operator==(const RestockItem&) const = default;

    // The line id of a variant at a supplier (none: "unassigned"), the same on every
    // device: a version-5 UUID in the URL namespace over "restock/<variant>/<supplier>".
    static QString stableId(const QString& variantId, const std::optional<QString>& supplierId);

    // "1 case", "6 bottles", "0 cases".
    QString qtyLabel() const;

    RestockItem copyWith(const RestockItemChanges& changes) const;
    // The same variant under another supplier: the target's seven fields replace the
    // line's, its id becomes the variant's at that supplier and the supplier counts as
    // chosen by hand; everything else stays.
    RestockItem movedToSupplier(const RestockMoveTarget& target) const;
    // Puts this line at the target in place: the target's seven fields and the id given,
    // which is the variant's at the target's supplier.
    void placeAt(const RestockMoveTarget& target, QString lineId);
    // The seven fields a move sets, as this line holds them.
    RestockMoveTarget moveTarget() const;

    QVariantMap toMap() const;
    static RestockItem fromMap(const QVariantMap& map);
};

} // namespace ravelin
