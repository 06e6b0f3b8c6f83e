/*
 * Reads catalogue products, variants and inventory levels from JSON and writes them back. To read,
 * a QJsonObject is wrapped in a QtNode and passed to the catalogue_reader templates, which check
 * the values and throw on a bad node. To write, a record streams its keys into a JsonTextWriter, a
 * product handing the same writer to its variants and they to their levels. Both directions share
 * one nested shape, so a key or nesting changed here must change in the reader as well.
 */
#include "models/online_store/shopify_product.h"

#include "models/online_store/shopify_product_reader_p.h"
#include "utils/json_text_writer.h"

#include <QJsonArray>
#include <QJsonValue>

namespace ravelin {

namespace {

// A QJsonValue seen through the reader's node interface.
class QtNode {
public:
    QtNode() = default;
    QtNode(QJsonValue value, bool missing) : value_(std::move(value)), missing_(missing) {}
    explicit QtNode(const QJsonObject& object) : value_(object), missing_(false) {}

    // Gives a missing node when this one is not an object, so members of an absent node can be
    // looked up without a check first.
    QtNode member(std::string_view key) const
    {
        if (!value_.isObject())
            return {};
        const QJsonObject object = value_.toObject();
        const auto it = object.constFind(QLatin1String(key.data(), qsizetype(key.size())));
        if (it == object.constEnd())
            return {};
        return {it.value(), false};
    }
    template <size_t N>
    std::array<QtNode, N> members(const std::array<std::string_view, N>& names) const
    {
        std::array<QtNode, N> found;
        for (size_t i = 0; i < N; ++i)
            found[i] = member(names[i]);
        return found;
    }
    bool missing() const { return missing_; }
    bool isNull() const { return value_.isNull(); }
    bool isObject() const { return value_.isObject(); }
    bool isArray() const { return value_.isArray(); }
    bool isString() const { return value_.isString(); }
    bool isBool() const { return value_.isBool(); }
    bool isNumber() const { return value_.isDouble(); }
    QString text() const { return value_.toString(); }
    QString sharedText() const { return value_.toString(); }
    std::optional<QStringList> sharedTexts() const
    {
        // toArray() gives an empty array for any other kind, so a non-array would pass as an empty
        // list; readProduct tests isArray() before it calls this.
        const QJsonArray array = value_.toArray();
        QStringList texts;
        texts.reserve(array.size());
        for (const QJsonValue& element : array) {
            if (!element.isString())
                return std::nullopt;
            texts.append(element.toString());
        }
        return texts;
    }
    bool textIs(std::string_view expected) const
    {
        return value_.toString() == QLatin1String(expected.data(), qsizetype(expected.size()));
    }
    std::optional<double> textNumber() const
    {
        bool ok = false;
        const double value = value_.toString().toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    std::optional<qint64> textWhole() const { return catalogue_reader::wholeNumber(value_.toString()); }
    double number() const { return value_.toDouble(); }
    bool boolean() const { return value_.toBool(); }
    qsizetype count() const { return value_.toArray().size(); }
    template <typename F>
    void forEach(F f) const
    {
        const QJsonArray array = value_.toArray();
        for (const QJsonValue& element : array)
            f(QtNode(element, false));
    }

private:
    QJsonValue value_;
    // A default value_ is JSON null, so this flag alone tells an absent key from one set to null.
    // readProduct depends on it: it falls back from "suppliers" to "metafield" when the key is
    // absent, but not when it is null.
    bool missing_ = true;
};

// The shortest decimal text that reads back as the same number, with ".0" after a
// whole number ("12.0").
QString costText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 12 prints as "12" and becomes "12.0", while "12.5" and "1e+20" stay as they are. The letters
    // n and i catch "nan" and "inf", which must not get the suffix.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

// Wraps the text as {"value": text}. Numbers and booleans must be passed as text too, since
// metafieldValueNode fails on a bare number or boolean there.
void writeMetafield(JsonTextWriter& out, const char* key, const QString& value)
{
    out.key(key);
    out.beginObject();
    out.key("value");
    out.string(value);
    out.endObject();
}

template <typename T>
QByteArray written(const T& record)
{
    JsonTextWriter out(256);
    record.writeJson(out);
    return out.take();
}

} // namespace

InventoryLevel InventoryLevel::fromJson(const QJsonObject& node)
{
    InventoryLevel read;
    catalogue_reader::readLevel(QtNode(node), read);
    return read;
}

void InventoryLevel::writeJson(JsonTextWriter& out) const
{
    out.beginObject();
    out.key("location");
    out.beginObject();
    out.key("id");
    out.string(locationId);
    out.key("name");
    out.string(locationName);
    out.endObject();
    // Both entries are written even at 0, and readQuantities finds them by name, not by position.
    out.key("quantities");
    out.beginArray();
    out.beginObject();
    out.key("name");
    out.string("available");
    out.key("quantity");
    out.integer(available);
    out.endObject();
    out.beginObject();
    out.key("name");
    out.string("on_hand");
    out.key("quantity");
    out.integer(onHand);
    out.endObject();
    out.endArray();
    out.endObject();
}

QByteArray InventoryLevel::toJson() const { return written(*this); }

qint64 ProductVariant::availableAt(const QString& locationId) const
{
    // The first level with the id decides; further levels of the same location are not added.
    for (const InventoryLevel& level : inventoryLevels) {
        if (level.locationId == locationId)
            return level.available;
    }
    return 0;
}

ProductVariant ProductVariant::fromJson(const QJsonObject& node)
{
    // Starting from the defaults matters: an absent or null title, price or "tracked" leaves
    // "Default Title", "0.00" or true in place.
    ProductVariant read;
    catalogue_reader::readVariant(QtNode(node), read);
    return read;
}

void ProductVariant::writeJson(JsonTextWriter& out) const
{
    out.beginObject();
    out.key("id");
    out.string(id);
    out.key("title");
    out.string(title);
    out.optionalString("sku", sku);
    out.key("price");
    out.string(price);
    out.optionalString("compareAtPrice", compareAtPrice);
    out.optionalString("barcode", barcode);
    out.key("inventoryItem");
    out.beginObject();
    out.key("id");
    out.string(inventoryItemId);
    out.key("tracked");
    out.boolean(tracked);
    // Left out when unknown, so that it reads back as none and not as a cost of 0. The reader
    // takes just "amount", so the currency is not kept in the record.
    if (unitCost) {
        out.key("unitCost");
        out.beginObject();
        out.key("amount");
        out.string(costText(*unitCost));
        out.key("currencyCode");
        out.string("GBP");
        out.endObject();
    }
    out.key("inventoryLevels");
    out.beginObject();
    out.key("nodes");
    out.beginArray();
    for (const InventoryLevel& level : inventoryLevels)
        level.writeJson(out);
    out.endArray();
    out.endObject();
    out.endObject();
    out.endObject();
}

QByteArray ProductVariant::toJson() const { return written(*this); }

QList<SupplierMappingEntry> ShopifyProduct::supplierMappings() const
{
    return supplierMappingsJson ? SupplierMappingEntry::listFromJson(*supplierMappingsJson) : QList<SupplierMappingEntry>();
}

qint64 ShopifyProduct::totalAvailableAt(const QString& locationId) const
{
    qint64 total = 0;
    // A variant without a level at the location adds 0, and a negative quantity lowers the sum: 5,
    // none and -2 give 3.
    for (const ProductVariant& variant : variants)
        total += variant.availableAt(locationId);
    return total;
}

ShopifyProduct ShopifyProduct::fromJson(const QJsonObject& node)
{
    ShopifyProduct read;
    catalogue_reader::readProduct(QtNode(node), read);
    return read;
}

void ShopifyProduct::writeJson(JsonTextWriter& out) const
{
    // The keys follow the order of kProductKeys, which lets the reader's walk meet them in turn; a
    // new key belongs at the same place in both.
    out.beginObject();
    out.key("id");
    out.string(id);
    out.key("title");
    out.string(title);
    out.optionalString("vendor", vendor);
    out.optionalString("productType", productType);
    out.key("status");
    out.string(status);
    out.key("tags");
    out.beginArray();
    for (const QString& tag : tags)
        out.string(tag);
    out.endArray();
    if (descriptionHtml) {
        out.key("descriptionHtml");
        out.string(*descriptionHtml);
    }
    if (imageUrl) {
        out.key("featuredImage");
        out.beginObject();
        out.key("url");
        out.string(*imageUrl);
        out.endObject();
    }
    // The names go out as joined text: a stored ["A","B"] was read as "A, B", which does not start
    // with "[" and so is kept unchanged on the next read.
    if (suppliers)
        writeMetafield(out, "suppliers", *suppliers);
    // This and the checks below test for presence, not for the value: a limit of 0 is written as
    // "0", and a stockValidated of false as "false".
    if (maxStockShop)
        writeMetafield(out, "maxStockShop", QString::number(*maxStockShop));
    if (maxStockShopDecember)
        writeMetafield(out, "maxStockShopDecember", QString::number(*maxStockShopDecember));
    if (minStock)
        writeMetafield(out, "minStock", QString::number(*minStock));
    if (stockValidated)
        writeMetafield(out, "stockValidated", *stockValidated ? QStringLiteral("true") : QStringLiteral("false"));
    // The stored JSON goes out as one string, not as nested JSON, and is not parsed here, so even
    // malformed text is carried over as it is.
    if (supplierMappingsJson)
        writeMetafield(out, "supplierMappings", *supplierMappingsJson);
    out.key("variants");
    out.beginObject();
    out.key("nodes");
    out.beginArray();
    for (const ProductVariant& variant : variants)
        variant.writeJson(out);
    out.endArray();
    out.endObject();
    out.endObject();
}

QByteArray ShopifyProduct::toJson() const { return written(*this); }

} // namespace ravelin
