#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin::fakes {

// What the fake online store holds: the shop, its locations, products with their
// variants, inventory items and levels, and publications. The fake store seeds it and
// the GraphQL resolver reads and changes it.
class FakeShopifyData {
public:
    struct Level {
        QString id;
        qint64 available = 0;
        qint64 onHand = 0;
        qint64 committed = 0;
        bool active = true;
    };
    struct Item {
        QString id;
        bool tracked = true;
        std::optional<QString> cost;
        QString sku;
        std::optional<double> weightKg;
        QMap<QString, Level> levels; // by location id, in id order
        QStringList levelOrder; // location ids in the order the item was stocked
    };
    struct Variant {
        QString id;
        QString title = QStringLiteral("Default Title");
        QString sku;
        QString price = QStringLiteral("0.00");
        std::optional<QString> compareAtPrice;
        QString barcode;
        QString itemId;
    };
    struct Metafield {
        QString type;
        QString value;
    };
    struct Product {
        QString id;
        QString title;
        QString vendor;
        QString productType;
        QString status = QStringLiteral("ACTIVE");
        QStringList tags;
        QString descriptionHtml;
        QString imageUrl;
        QString templateSuffix;
        QMap<QString, Metafield> metafields; // "namespace.key"
        QList<QString> variantIds;
        QStringList publicationIds;
    };
    struct Location {
        QString id;
        QString name;
        bool isActive = true;
        QString city;
        QString countryCode = QStringLiteral("GB");
    };
    struct Publication {
        QString id;
        QString name;
    };
    struct Shop {
        QString name = QStringLiteral("Kestrel Spirits");
        QString domain = QStringLiteral("kestrel-test.myshopify.com");
        QJsonObject address;
    };

    FakeShopifyData();

    // A new global id of the type ("Product", "Location", …).
    QString nextId(const QString& type);
    QString addLocation(const QString& name, bool active, const QString& city);
    // Adds a product with one variant (and inventory item) per price; gives its id.
    QString addProduct(const QString& title, const QStringList& variantPrices, const QString& status, const QStringList& tags);
    // Stocks the item at the location with the available quantity (on hand the same).
    void stock(const QString& itemId, const QString& locationId, qint64 available);
    QString addPublication(const QString& name);

    const Location* findLocation(const QString& id) const;
    // The item an inventory level belongs to; empty when no item has the level.
    QString levelItemId(const QString& levelId) const;

    Shop shop;
    QList<Location> locations;
    QHash<QString, Product> products;
    QList<QString> productOrder;
    QHash<QString, Variant> variants;
    QHash<QString, Item> items;
    QList<Publication> publications;

private:
    qint64 lastId_ = 1000;
};

} // namespace ravelin::fakes
