#include "models/suppliers/supplier_product.h"

#include "models/online_store/shopify_product.h"
#include "models/stored_fields.h"
#include "models/suppliers/supplier_product_fields_p.h"
#include "platform/ids.h"
#include "utils/pence.h"
#include "utils/vat_breakdown.h"

namespace ravelin {

namespace fields = supplier_product_fields;

namespace {

bool hasText(const std::optional<QString>& value) { return value && !value->trimmed().isEmpty(); }

// A stored map seen as a source of the row's fields.
struct MapSource {
    const QVariantMap& map;

    std::optional<QString> text(fields::Field f) const { return stored::checkedText(map, fields::name(f)); }
    std::optional<double> number(fields::Field f) const { return stored::checkedPounds(map, fields::name(f)); }
    std::optional<qint64> integer(fields::Field f) const { return stored::checkedInteger(map, fields::name(f)); }
    std::optional<bool> flag(fields::Field f) const { return stored::checkedFlag(map, fields::name(f)); }
    std::optional<QDateTime> time(fields::Field f) const
    {
        const std::optional<QString> value = text(f);
        if (!value)
            throw fields::wrongKind(f, "text");
        return fields::parseTime(*value);
    }
};

struct MapSink {
    QVariantMap map;

    void text(fields::Field f, const QString& value) { map.insert(fields::name(f), value); }
    void number(fields::Field f, double value) { map.insert(fields::name(f), value); }
    void integer(fields::Field f, qint64 value) { map.insert(fields::name(f), value); }
    void flag(fields::Field f, bool value) { map.insert(fields::name(f), value); }
};

} // namespace

namespace supplier_product_fields {

QString timeText(const QDateTime& time) { return stored::isoText(time); }

std::optional<QDateTime> parseTime(const QString& text) { return stored::isoTime(text); }

} // namespace supplier_product_fields

double SupplierProduct::bottleCost() const
{
    if (bottlePrice)
        return *bottlePrice;
    if (packSize && *packSize >= 1)
        return price / double(*packSize);
    return price;
}

QString SupplierProduct::stableId(const QString& supplierId, const std::optional<QString>& supplierCode,
    const QString& supplierName, const std::optional<QString>& unitSize)
{
    const QString key = hasText(supplierCode) ? supplierCode->trimmed() : supplierName.trimmed();
    const QString unit = hasText(unitSize) ? QStringLiteral("_") + unitSize->trimmed().toLower() : QString();
    return platform::uuidV5(supplierId + QLatin1Char('/') + key + unit);
}

SupplierProduct SupplierProduct::create(NewRow row)
{
    SupplierProduct out;
    out.id = stableId(row.supplierId, row.supplierCode, row.supplierName, row.unitSize);
    out.supplierId = std::move(row.supplierId);
    out.priceListId = std::move(row.priceListId);
    out.supplierName = std::move(row.supplierName);
    out.supplierCode = std::move(row.supplierCode);
    out.price = row.price;
    out.bottlePrice = row.bottlePrice;
    out.rrp = row.rrp;
    out.abv = row.abv;
    out.comments = std::move(row.comments);
    out.packSize = row.packSize;
    out.unitSize = std::move(row.unitSize);
    out.importedAt = row.importedAt.isNull() ? QDateTime::currentDateTime() : std::move(row.importedAt);
    return out;
}

SupplierProduct SupplierProduct::fromShopVariant(
    const QString& supplierId, const ShopifyProduct& product, const ProductVariant& variant)
{
    const bool defaultTitle = variant.title.isEmpty() || variant.title == ProductVariant::kDefaultTitle;
    SupplierProduct out;
    out.id = platform::uuidV5(supplierId + QStringLiteral("/pos/") + variant.id);
    out.supplierId = supplierId;
    out.priceListId = kPosAdded;
    out.supplierName = defaultTitle ? product.title : product.title + QStringLiteral(" — ") + variant.title;
    if (variant.sku && !variant.sku->isEmpty())
        out.supplierCode = variant.sku;
    out.price = variant.unitCost.value_or(0);
    bool ok = false;
    const double rrp = variant.price.toDouble(&ok);
    if (ok)
        out.rrp = rrp;
    out.packSize = 1;
    if (!defaultTitle)
        out.unitSize = variant.title;
    out.importedAt = QDateTime::currentDateTime();
    out.shopifyProductId = product.id;
    out.shopifyVariantId = variant.id;
    return out;
}

SupplierProduct SupplierProduct::copyWith(const Changes& changes) const
{
    SupplierProduct out = *this;
    if (changes.price)
        out.price = *changes.price;
    if (changes.abv)
        out.abv = changes.abv;
    if (changes.packSize)
        out.packSize = changes.packSize;
    if (changes.shopifyProductId)
        out.shopifyProductId = changes.shopifyProductId;
    if (changes.shopifyVariantId)
        out.shopifyVariantId = changes.shopifyVariantId;
    if (changes.notStocked)
        out.notStocked = *changes.notStocked;
    if (changes.archived)
        out.archived = *changes.archived;
    if (changes.clearMapping) {
        out.shopifyProductId.reset();
        out.shopifyVariantId.reset();
    }
    return out;
}

QVariantMap SupplierProduct::toMap() const
{
    MapSink sink;
    fields::write(*this, sink);
    return std::move(sink.map);
}

SupplierProduct SupplierProduct::fromMap(const QVariantMap& map) { return fields::read(MapSource{map}); }

QStringList SupplierProduct::importedFields()
{
    QStringList names;
    for (std::size_t f = 0; f < fields::kFieldCount; ++f) {
        const auto field = static_cast<fields::Field>(f);
        if (field != fields::Field::shopifyProductId && field != fields::Field::shopifyVariantId
            && field != fields::Field::notStocked)
            names.append(fields::name(field));
    }
    return names;
}

std::optional<double> potentialMargin(std::optional<double> shopPrice, std::optional<double> bottleCost)
{
    if (!shopPrice || !bottleCost)
        return std::nullopt;
    const qint64 net = VatBreakdown::ofGross(pence::fromPounds(*shopPrice)).netPence;
    return double(net) / 100.0 - *bottleCost;
}

} // namespace ravelin
