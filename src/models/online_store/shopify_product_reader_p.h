#pragma once

// The one reader of the catalogue's node shape, written once over any JSON tree: the
// store's pages arrive as QJsonObject, the cache is read with simdjson. A Node is
// default-constructible as missing and gives:
//   std::array<Node, N> members(const std::array<std::string_view, N>& keys) const
//     (the members of those names, each missing when absent or when the node is not an
//     object; one walk over the object, the first member of each name)
//   bool missing(), isNull(), isObject(), isArray(), isString(), isBool(), isNumber()
//   QString text()   QString sharedText() (a text that repeats across the catalogue,
//   which a reader may share between records)   std::optional<QStringList> sharedTexts()
//   (the texts of an array, none when an element is not text; a list that may be shared
//   likewise)   bool textIs(std::string_view) (compares
//   without making a text)   std::optional<double> textNumber() (the text read as a
//   number)   double number()   bool boolean()   qsizetype count() (of an array)
//   void forEach(F)  (calls F(Node) for each element of an array)

#include "models/online_store/shopify_product.h"
#include "platform/error.h"
#include "platform/whole_number.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <charconv>
#include <string_view>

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

// The members of a node under the names asked for, found in one walk over its keys.
template <typename N, size_t Count>
class Members {
public:
    using Node = N;
    Members(const Node& node, const std::array<std::string_view, Count>& names)
        : names_(names), nodes_(node.members(names))
    {
    }
    const Node& operator[](size_t i) const { return nodes_[i]; }
    // The name, for a message (each is a literal, so it ends in a zero).
    const char* name(size_t i) const { return names_[i].data(); }

private:
    const std::array<std::string_view, Count>& names_;
    std::array<Node, Count> nodes_;
};

template <typename Node, size_t Count>
Members<Node, Count> membersOf(const Node& node, const std::array<std::string_view, Count>& names)
{
    return Members<Node, Count>(node, names);
}

template <typename M>
std::optional<QString> optionalText(const M& members, size_t i, const Where& what, bool shared = false)
{
    const typename M::Node& n = members[i];
    if (n.missing() || n.isNull())
        return std::nullopt;
    if (!n.isString())
        fail(what, members.name(i), "is not text");
    return shared ? n.sharedText() : n.text();
}

template <typename M>
QString requiredText(const M& members, size_t i, const Where& what, bool shared = false)
{
    std::optional<QString> text = optionalText(members, i, what, shared);
    if (!text)
        fail(what, members.name(i), "is missing");
    return std::move(*text);
}

// An object member that may be absent or null; anything else but an object fails.
template <typename M>
std::optional<typename M::Node> optionalObject(const M& members, size_t i, const Where& what)
{
    const typename M::Node& n = members[i];
    if (n.missing() || n.isNull())
        return std::nullopt;
    if (!n.isObject())
        fail(what, members.name(i), "is not an object");
    return n;
}

inline constexpr std::array<std::string_view, 1> kValueKey{"value"};
inline constexpr std::array<std::string_view, 1> kNodesKey{"nodes"};

// The "value" text node of an aliased metafield ({"value": text}); none when the
// metafield or its value is absent or null.
template <typename M>
std::optional<typename M::Node> metafieldValueNode(const M& members, size_t i, const Where& what)
{
    const std::optional<typename M::Node> field = optionalObject(members, i, what);
    if (!field)
        return std::nullopt;
    const auto value = membersOf(*field, kValueKey);
    const typename M::Node& n = value[0];
    if (n.missing() || n.isNull())
        return std::nullopt;
    if (!n.isString())
        fail(Where{what.kind, what.id, members.name(i)}, value.name(0), "is not text");
    return n;
}

template <typename M>
std::optional<QString> metafieldValue(const M& members, size_t i, const Where& what, bool shared = false)
{
    const std::optional<typename M::Node> value = metafieldValueNode(members, i, what);
    if (!value)
        return std::nullopt;
    return shared ? value->sharedText() : value->text();
}

// A whole number from metafield text: "12" gives 12; "12.0", "abc" and "" give none.
template <typename M>
std::optional<qint64> metafieldWhole(const M& members, size_t i, const Where& what)
{
    const std::optional<typename M::Node> value = metafieldValueNode(members, i, what);
    return value ? value->textWhole() : std::nullopt;
}

// Reads the list under the member → "nodes" into `into`, room made for it first and
// each entry read where it lies; nothing when the connection is absent.
template <typename M, typename T, typename F>
void readNodes(const M& members, size_t i, const Where& what, QList<T>& into, F read)
{
    using Node = typename M::Node;
    const std::optional<Node> connection = optionalObject(members, i, what);
    if (!connection)
        return;
    const Node nodes = membersOf(*connection, kNodesKey)[0];
    if (nodes.missing() || nodes.isNull())
        return;
    if (!nodes.isArray())
        fail(what, members.name(i), "has nodes that are not a list");
    qsizetype at = into.size();
    into.resize(at + nodes.count());
    T* const entries = into.data();
    nodes.forEach([&](const Node& node) {
        if (!node.isObject())
            fail(what, members.name(i), "has a node that is not an object");
        read(node, entries[at++]);
    });
}

// Number text as written by a program, read from its bytes: decimal text ("12.5",
// "-3", "1e2") for a double, digits ("12", "-3") for a whole number; none for anything
// else, which the caller reads as a text instead.
template <typename T>
std::optional<T> readPlainNumber(std::string_view text)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || !(digit(text[0]) || (text[0] == '-' && text.size() > 1 && digit(text[1]))))
        return std::nullopt;
    T value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A whole number from text as a text reads it ("12", " +12 "); none for "12.0", "abc"
// and "".
inline std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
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

// The names each node is read from, in the order the cache writes them, so that one
// walk over a node's keys mostly meets them in turn.
namespace key {
enum Quantity : size_t { quantityName, quantity };
enum Location : size_t { locationId, locationName };
enum Level : size_t { location, quantities };
enum Item : size_t { itemId, tracked, unitCost, inventoryLevels };
enum Variant : size_t { variantId, variantTitle, sku, price, compareAtPrice, barcode, inventoryItem };
enum Product : size_t {
    id,
    title,
    vendor,
    productType,
    status,
    tags,
    descriptionHtml,
    featuredImage,
    suppliers,
    maxStockShop,
    maxStockShopDecember,
    minStock,
    stockValidated,
    supplierMappings,
    variants,
    metafield,
};
} // namespace key

inline constexpr std::array<std::string_view, 2> kQuantityKeys{"name", "quantity"};
inline constexpr std::array<std::string_view, 2> kLocationKeys{"id", "name"};
inline constexpr std::array<std::string_view, 2> kLevelKeys{"location", "quantities"};
inline constexpr std::array<std::string_view, 4> kItemKeys{"id", "tracked", "unitCost", "inventoryLevels"};
inline constexpr std::array<std::string_view, 1> kCostKeys{"amount"};
inline constexpr std::array<std::string_view, 7> kVariantKeys{
    "id", "title", "sku", "price", "compareAtPrice", "barcode", "inventoryItem"};
inline constexpr std::array<std::string_view, 16> kProductKeys{"id", "title", "vendor", "productType", "status", "tags",
    "descriptionHtml", "featuredImage", "suppliers", "maxStockShop", "maxStockShopDecember", "minStock", "stockValidated",
    "supplierMappings", "variants", "metafield"};
inline constexpr std::array<std::string_view, 1> kImageKeys{"url"};

template <typename Node>
qint64 quantityOf(const Node& amount, const Where& what)
{
    if (amount.missing() || amount.isNull())
        return 0;
    if (!amount.isNumber())
        fail(what, "quantity", "is not a number");
    const std::optional<qint64> value
        = platform::wholeWithin(amount.number(), -platform::kLargestExactWhole, platform::kLargestExactWhole);
    if (!value)
        fail(what, "quantity", "is out of range");
    return *value;
}

// The "available" and "on_hand" quantities in one walk over the list: the first entry
// of each name counts, and a name not there gives 0.
template <typename Node>
void readQuantities(const Node& quantities, const Where& what, InventoryLevel& level)
{
    std::optional<qint64> available;
    std::optional<qint64> onHand;
    quantities.forEach([&](const Node& q) {
        if (!q.isObject())
            return;
        const auto members = membersOf(q, kQuantityKeys);
        const Node& name = members[key::quantityName];
        if (!name.isString())
            return;
        std::optional<qint64>* slot = name.textIs("available") ? &available : name.textIs("on_hand") ? &onHand : nullptr;
        if (slot && !*slot)
            *slot = quantityOf(members[key::quantity], what);
    });
    level.available = available.value_or(0);
    level.onHand = onHand.value_or(0);
}

template <typename Node>
void readLevel(const Node& node, InventoryLevel& level)
{
    const Where what{"an inventory level"};
    const auto members = membersOf(node, kLevelKeys);
    const std::optional<Node> location = optionalObject(members, key::location, what);
    if (!location)
        fail(what, "location", "is missing");
    const auto place = membersOf(*location, kLocationKeys);
    level.locationId = requiredText(place, key::locationId, what, true);
    level.locationName = requiredText(place, key::locationName, what, true);
    const Node& quantities = members[key::quantities];
    if (!quantities.missing() && !quantities.isNull()) {
        if (!quantities.isArray())
            fail(what, "quantities", "is not a list");
        readQuantities(quantities, what, level);
    }
}

template <typename Node>
void readVariant(const Node& node, ProductVariant& variant)
{
    const auto members = membersOf(node, kVariantKeys);
    variant.id = requiredText(members, key::variantId, Where{"a variant"});
    const Where what{"variant", &variant.id};
    if (auto title = optionalText(members, key::variantTitle, what, true))
        variant.title = std::move(*title);
    variant.sku = optionalText(members, key::sku, what);
    if (auto price = optionalText(members, key::price, what, true))
        variant.price = std::move(*price);
    variant.compareAtPrice = optionalText(members, key::compareAtPrice, what, true);
    variant.barcode = optionalText(members, key::barcode, what);
    if (const std::optional<Node> item = optionalObject(members, key::inventoryItem, what)) {
        const auto fields = membersOf(*item, kItemKeys);
        variant.inventoryItemId = optionalText(fields, key::itemId, what).value_or(QString());
        const Node& tracked = fields[key::tracked];
        if (!tracked.missing() && !tracked.isNull()) {
            if (!tracked.isBool())
                fail(what, "tracked", "is not true or false");
            variant.tracked = tracked.boolean();
        }
        if (const std::optional<Node> cost = optionalObject(fields, key::unitCost, what)) {
            const Node amount = membersOf(*cost, kCostKeys)[0];
            if (amount.isString()) {
                if (const std::optional<double> value = amount.textNumber())
                    variant.unitCost = *value;
            } else if (amount.isNumber()) {
                variant.unitCost = amount.number();
            }
        }
        readNodes(fields, key::inventoryLevels, what, variant.inventoryLevels,
            [](const Node& level, InventoryLevel& into) { readLevel(level, into); });
    }
}

// Reads a product node into a record as default-constructed.
template <typename Node>
void readProduct(const Node& node, ShopifyProduct& product)
{
    const auto members = membersOf(node, kProductKeys);
    product.id = requiredText(members, key::id, Where{"a product"});
    const Where what{"product", &product.id};
    product.title = requiredText(members, key::title, what);
    product.vendor = optionalText(members, key::vendor, what, true);
    product.productType = optionalText(members, key::productType, what, true);
    if (auto status = optionalText(members, key::status, what, true))
        product.status = std::move(*status);
    if (const std::optional<Node> image = optionalObject(members, key::featuredImage, what))
        product.imageUrl = optionalText(membersOf(*image, kImageKeys), 0, what);
    const bool hasSuppliersKey = !members[key::suppliers].missing();
    // Many products name the same suppliers, and plain names are kept as they are.
    product.suppliers
        = supplierNames(metafieldValue(members, hasSuppliersKey ? key::suppliers : key::metafield, what, true));
    product.maxStockShop = metafieldWhole(members, key::maxStockShop, what);
    product.maxStockShopDecember = metafieldWhole(members, key::maxStockShopDecember, what);
    product.minStock = metafieldWhole(members, key::minStock, what);
    if (const std::optional<Node> validated = optionalObject(members, key::stockValidated, what)) {
        const std::optional<QString> value = optionalText(membersOf(*validated, kValueKey), 0, what);
        product.stockValidated = value && value->toLower() == QLatin1String("true");
    }
    const Node& tags = members[key::tags];
    if (!tags.missing() && !tags.isNull()) {
        if (!tags.isArray())
            fail(what, "tags", "is not a list");
        // Many products carry the same tags.
        std::optional<QStringList> texts = tags.sharedTexts();
        if (!texts)
            fail(what, "tags", "holds a value that is not text");
        product.tags = std::move(*texts);
    }
    product.descriptionHtml = optionalText(members, key::descriptionHtml, what);
    product.supplierMappingsJson = metafieldValue(members, key::supplierMappings, what);
    readNodes(members, key::variants, what, product.variants,
        [](const Node& v, ProductVariant& into) { readVariant(v, into); });
}

} // namespace ravelin::catalogue_reader
