#pragma once

// The one reader of the catalogue's node shape, written once over any JSON tree: the
// store's pages arrive as QJsonObject, the cache is read with simdjson. A Node gives:
//   Node member(const char* key) const  (missing when absent or not an object)
//   bool missing(), isNull(), isObject(), isArray(), isString(), isBool(), isNumber()
//   QString text()   QString sharedText() (a text that repeats across the catalogue,
//   which a reader may share between records)   double number()   bool boolean()
//   void forEach(F)  (calls F(Node) for each element of an array)

#include "models/online_store/shopify_product.h"
#include "platform/error.h"
#include "platform/whole_number.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ravelin::catalogue_reader {

// What is being read, for the message of a failed read; made into text only then, as
// reading a large cache must not build a text per record.
struct Where {
    const char* kind;
    const QString* id = nullptr;
    const char* metafield = nullptr;

    QString text() const
    {
        QString t = QLatin1String(kind);
        if (id)
            t += u' ' + *id;
        if (metafield)
            t += QStringLiteral(" metafield ") + QLatin1String(metafield);
        return t;
    }
};

[[noreturn]] inline void fail(const Where& what, const char* key, const char* problem)
{
    throw Error(QStringLiteral("Cannot read %1: \"%2\" %3").arg(what.text(), QLatin1String(key), QLatin1String(problem)));
}

template <typename Node>
std::optional<QString> optionalText(const Node& parent, const char* key, const Where& what, bool shared = false)
{
    const Node n = parent.member(key);
    if (n.missing() || n.isNull())
        return std::nullopt;
    if (!n.isString())
        fail(what, key, "is not text");
    return shared ? n.sharedText() : n.text();
}

template <typename Node>
QString requiredText(const Node& parent, const char* key, const Where& what, bool shared = false)
{
    std::optional<QString> text = optionalText(parent, key, what, shared);
    if (!text)
        fail(what, key, "is missing");
    return std::move(*text);
}

// An object member that may be absent or null; anything else but an object fails.
template <typename Node>
std::optional<Node> optionalObject(const Node& parent, const char* key, const Where& what)
{
    Node n = parent.member(key);
    if (n.missing() || n.isNull())
        return std::nullopt;
    if (!n.isObject())
        fail(what, key, "is not an object");
    return n;
}

// The "value" text of an aliased metafield ({"value": text}); none when the metafield
// is absent or null.
template <typename Node>
std::optional<QString> metafieldValue(const Node& parent, const char* key, const Where& what)
{
    const std::optional<Node> field = optionalObject(parent, key, what);
    if (!field)
        return std::nullopt;
    return optionalText(*field, "value", Where{what.kind, what.id, key});
}

// The list under key → "nodes"; empty when the connection is absent.
template <typename Node, typename F>
void forEachNode(const Node& parent, const char* key, const Where& what, F f)
{
    const std::optional<Node> connection = optionalObject(parent, key, what);
    if (!connection)
        return;
    const Node nodes = connection->member("nodes");
    if (nodes.missing() || nodes.isNull())
        return;
    if (!nodes.isArray())
        fail(what, key, "has nodes that are not a list");
    nodes.forEach([&](const Node& node) {
        if (!node.isObject())
            fail(what, key, "has a node that is not an object");
        f(node);
    });
}

// A whole number from metafield text: "12" gives 12; "12.0", "abc" and "" give none.
inline std::optional<qint64> wholeNumber(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The supplier names: a JSON list of names is joined by ", "; any other text is kept.
inline std::optional<QString> supplierNames(const std::optional<QString>& value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    if (!value->startsWith(u'['))
        return value;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(value->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return value;
    QStringList names;
    for (const QJsonValue& item : doc.array()) {
        if (item.isString())
            names.append(item.toString());
        else if (item.isDouble())
            names.append(QString::number(item.toDouble(), 'g', QLocale::FloatingPointShortest));
        else if (item.isBool())
            names.append(item.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (item.isNull())
            names.append(QStringLiteral("null"));
        else
            names.append(QString::fromUtf8(item.isObject() ? QJsonDocument(item.toObject()).toJson(QJsonDocument::Compact)
                                                           : QJsonDocument(item.toArray()).toJson(QJsonDocument::Compact)));
    }
    return names.join(QStringLiteral(", "));
}

template <typename Node>
qint64 quantityNamed(const Node& quantities, const char* name, const Where& what)
{
    std::optional<qint64> found;
    quantities.forEach([&](const Node& q) {
        if (found || !q.isObject())
            return;
        const Node n = q.member("name");
        if (!n.isString() || n.text() != QLatin1String(name))
            return;
        const Node amount = q.member("quantity");
        if (amount.missing() || amount.isNull()) {
            found = 0;
            return;
        }
        if (!amount.isNumber())
            fail(what, "quantity", "is not a number");
        found = platform::wholeWithin(amount.number(), -platform::kLargestExactWhole, platform::kLargestExactWhole);
        if (!found)
            fail(what, "quantity", "is out of range");
    });
    return found.value_or(0);
}

template <typename Node>
InventoryLevel readLevel(const Node& node)
{
    const Where what{"an inventory level"};
    const std::optional<Node> location = optionalObject(node, "location", what);
    if (!location)
        fail(what, "location", "is missing");
    InventoryLevel level;
    level.locationId = requiredText(*location, "id", what, true);
    level.locationName = requiredText(*location, "name", what, true);
    const Node quantities = node.member("quantities");
    if (!quantities.missing() && !quantities.isNull()) {
        if (!quantities.isArray())
            fail(what, "quantities", "is not a list");
        level.available = quantityNamed(quantities, "available", what);
        level.onHand = quantityNamed(quantities, "on_hand", what);
    }
    return level;
}

template <typename Node>
ProductVariant readVariant(const Node& node)
{
    ProductVariant variant;
    variant.id = requiredText(node, "id", Where{"a variant"});
    const Where what{"variant", &variant.id};
    if (auto title = optionalText(node, "title", what, true))
        variant.title = std::move(*title);
    variant.sku = optionalText(node, "sku", what);
    if (auto price = optionalText(node, "price", what, true))
        variant.price = std::move(*price);
    variant.compareAtPrice = optionalText(node, "compareAtPrice", what, true);
    variant.barcode = optionalText(node, "barcode", what);
    if (const std::optional<Node> item = optionalObject(node, "inventoryItem", what)) {
        variant.inventoryItemId = optionalText(*item, "id", what).value_or(QString());
        const Node tracked = item->member("tracked");
        if (!tracked.missing() && !tracked.isNull()) {
            if (!tracked.isBool())
                fail(what, "tracked", "is not true or false");
            variant.tracked = tracked.boolean();
        }
        if (const std::optional<Node> cost = optionalObject(*item, "unitCost", what)) {
            const Node amount = cost->member("amount");
            if (amount.isString()) {
                bool ok = false;
                const double value = amount.text().toDouble(&ok);
                if (ok)
                    variant.unitCost = value;
            } else if (amount.isNumber()) {
                variant.unitCost = amount.number();
            }
        }
        forEachNode(*item, "inventoryLevels", what,
            [&](const Node& level) { variant.inventoryLevels.append(readLevel(level)); });
    }
    return variant;
}

template <typename Node>
ShopifyProduct readProduct(const Node& node)
{
    ShopifyProduct product;
    product.id = requiredText(node, "id", Where{"a product"});
    const Where what{"product", &product.id};
    product.title = requiredText(node, "title", what);
    product.vendor = optionalText(node, "vendor", what, true);
    product.productType = optionalText(node, "productType", what, true);
    if (auto status = optionalText(node, "status", what, true))
        product.status = std::move(*status);
    if (const std::optional<Node> image = optionalObject(node, "featuredImage", what))
        product.imageUrl = optionalText(*image, "url", what);
    const bool hasSuppliersKey = !node.member("suppliers").missing();
    product.suppliers = supplierNames(metafieldValue(node, hasSuppliersKey ? "suppliers" : "metafield", what));
    product.maxStockShop = wholeNumber(metafieldValue(node, "maxStockShop", what));
    product.maxStockShopDecember = wholeNumber(metafieldValue(node, "maxStockShopDecember", what));
    product.minStock = wholeNumber(metafieldValue(node, "minStock", what));
    if (const std::optional<Node> validated = optionalObject(node, "stockValidated", what)) {
        const std::optional<QString> value = optionalText(*validated, "value", what);
        product.stockValidated = value && value->toLower() == QLatin1String("true");
    }
    const Node tags = node.member("tags");
    if (!tags.missing() && !tags.isNull()) {
        if (!tags.isArray())
            fail(what, "tags", "is not a list");
        tags.forEach([&](const Node& tag) {
            if (!tag.isString())
                fail(what, "tags", "holds a value that is not text");
            product.tags.append(tag.sharedText());
        });
    }
    product.descriptionHtml = optionalText(node, "descriptionHtml", what);
    product.supplierMappingsJson = metafieldValue(node, "supplierMappings", what);
    forEachNode(node, "variants", what, [&](const Node& v) { product.variants.append(readVariant(v)); });
    return product;
}

} // namespace ravelin::catalogue_reader
