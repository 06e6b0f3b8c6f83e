#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace ravelin {

struct ProductVariant;
struct ShopifyProduct;

// One row of a supplier's catalogue (price list): a product the supplier offers, with
// its prices and sizes and, once matched, the shop product and variant it stands for.
// The id is also the row's document id.
struct SupplierProduct {
    // Where a row came from, besides the id of one of the supplier's price lists.
    static inline const QString kInvoiceImport = QStringLiteral("invoice_import");
    static inline const QString kPosAdded = QStringLiteral("pos_added");
    static inline const QString kDefaultCurrency = QStringLiteral("GBP");
    // The stored key the rows of one supplier are queried by.
    static inline const QString kSupplierIdKey = QStringLiteral("supplierId");
    // The stored key the rows mapped to one shop product are queried by.
    static inline const QString kShopifyProductIdKey = QStringLiteral("shopifyProductId");

    QString id;
    QString supplierId;
    QString priceListId;
    QString supplierName; // the product's name on the supplier's list
    std::optional<QString> supplierCode;
    double price = 0; // pounds for one pack of packSize units
    std::optional<double> bottlePrice;
    std::optional<double> rrp;
    std::optional<double> abv;
    std::optional<QString> comments;
    QString currency = kDefaultCurrency;
    std::optional<qint64> packSize;
    std::optional<QString> unitSize;
    QDateTime importedAt;
    std::optional<QString> shopifyProductId;
    std::optional<QString> shopifyVariantId;
    bool notStocked = false;
    bool archived = false;

    bool operator==(const SupplierProduct&) const = default;

    bool isMapped() const { return shopifyVariantId.has_value(); }
    // The price of one bottle: bottlePrice when set, else the case price over a pack
    // size of 1 or more, else the case price.
    double bottleCost() const;

    // The row id: a version-5 UUID over supplier id, "/", the trimmed code (the trimmed
    // name when the code is blank) and "_" with the trimmed lower-case unit size when
    // there is one. The code keeps its letter case.
    static QString stableId(const QString& supplierId, const std::optional<QString>& supplierCode,
        const QString& supplierName, const std::optional<QString>& unitSize);

    // What a new row of a price list or an invoice import is made from.
    struct NewRow {
        QString supplierId;
        QString priceListId;
        QString supplierName;
        std::optional<QString> supplierCode;
        double price = 0;
        std::optional<qint64> packSize;
        std::optional<QString> unitSize;
        std::optional<double> bottlePrice;
        std::optional<double> rrp;
        std::optional<double> abv;
        std::optional<QString> comments;
        // When a reader made it; null for now.
        QDateTime importedAt;
    };
    // A row under its stable id, unmapped, imported when the row says.
    static SupplierProduct create(NewRow row);
    // The row a shop variant becomes in a supplier's catalogue, mapped to it from the start.
    static SupplierProduct fromShopVariant(
        const QString& supplierId, const ShopifyProduct& product, const ProductVariant& variant);

    // The fields a copy may change; absent ones keep their values. clearMapping drops
    // both shop ids, whatever else is given.
    struct Changes {
        std::optional<double> price;
        std::optional<double> abv;
        std::optional<qint64> packSize;
        std::optional<QString> shopifyProductId;
        std::optional<QString> shopifyVariantId;
        std::optional<bool> notStocked;
        std::optional<bool> archived;
        bool clearMapping = false;
    };
    SupplierProduct copyWith(const Changes& changes) const;

    // The stored form: optional fields only when set, notStocked and archived only when true.
    QVariantMap toMap() const;
    // Fails with a readable message when a required field is missing or any field holds
    // a value of the wrong kind.
    static SupplierProduct fromMap(const QVariantMap& map);
    // The stored fields a price-list import sets on a row: all a sheet row holds, its
    // list, when it was imported and the archived mark; not the mapping or the
    // not-stocked mark, which the catalogue keeps of its own.
    static QStringList importedFields();
};

// The margin on one bottle sold at a VAT-inclusive shop price (pounds) and bought at a
// cost per bottle (pounds, without VAT): the price without standard-rate VAT less the
// cost; none when either is missing.
std::optional<double> potentialMargin(std::optional<double> shopPrice, std::optional<double> bottleCost);

} // namespace ravelin

// Its members hold no pointers into themselves, so lists of tens of thousands of rows
// grow by moving memory rather than copying each row.
Q_DECLARE_TYPEINFO(ravelin::SupplierProduct, Q_RELOCATABLE_TYPE);
