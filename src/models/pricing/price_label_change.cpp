/*
 * Makes shelf-label entries and carries them to and from their stored maps. Two factories fill a
 * new entry, one for a changed price and one for a new product, and leave the rest to the member
 * defaults. toMap and fromMap have to stay in step, since a key that toMap leaves out must read
 * back as the default. The first required field that fails on reading ends the read with an Error,
 * so no half-filled entry is returned.
 */
#include "models/pricing/price_label_change.h"

#include "models/stored_fields.h"
#include "platform/error.h"

#include <QUuid>

namespace ravelin {

namespace {

// Refuses an absent price instead of reading it as 0, because 0 is a real old price here: entries
// for new products carry it.
double requiredPounds(const QVariantMap& map, const QString& key)
{
    const std::optional<double> value = stored::checkedPounds(map, key);
    if (!value)
        throw Error(QStringLiteral("The stored field \"%1\" is missing or not a number.").arg(key));
    return *value;
}

// Keeps "not there" apart from "not readable": an absent or null value gives an empty result and
// the caller decides whether that is allowed, while a value that is present but cannot be read
// throws.
std::optional<QDateTime> checkedTime(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const std::optional<QDateTime> time = stored::optionalDateTime(map, key);
    if (!time)
        throw Error(QStringLiteral("The stored field \"%1\" is not a date and time.").arg(key));
    return time;
}

} // namespace

// Sets no digitalConfirmed, labelStatus, currency or isNewProduct, so changing one of those member
// defaults changes what is made here.
PriceLabelChange PriceLabelChange::create(QString supplierId, QString supplierName, QString shopifyProductId,
    QString shopifyVariantId, QString productName, double oldPrice, double newPrice, PriceUpdateMode priceMode,
    QDateTime now, std::optional<QString> variantTitle)
{
    PriceLabelChange change;
    change.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    change.supplierId = std::move(supplierId);
    change.supplierName = std::move(supplierName);
    change.shopifyProductId = std::move(shopifyProductId);
    change.shopifyVariantId = std::move(shopifyVariantId);
    change.productName = std::move(productName);
    change.variantTitle = std::move(variantTitle);
    change.oldPrice = oldPrice;
    change.newPrice = newPrice;
    change.priceMode = priceMode;
    change.changedAt = std::move(now);
    return change;
}

// The arguments come in another order than in create, product first and supplier after. All five
// are plain strings, so the compiler will not notice a swap.
PriceLabelChange PriceLabelChange::createForNewProduct(QString productName, QString shopifyProductId,
    QString shopifyVariantId, QString supplierId, QString supplierName, double newPrice, QDateTime now)
{
    PriceLabelChange change;
    change.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    change.supplierId = std::move(supplierId);
    change.supplierName = std::move(supplierName);
    change.shopifyProductId = std::move(shopifyProductId);
    change.shopifyVariantId = std::move(shopifyVariantId);
    change.productName = std::move(productName);
    change.newPrice = newPrice;
    change.changedAt = std::move(now);
    change.digitalConfirmed = false;
    change.isNewProduct = true;
    return change;
}

QVariantMap PriceLabelChange::toMap() const
{
    QVariantMap map{{kId, id}, {kSupplierId, supplierId}, {kSupplierName, supplierName},
        {kShopifyProductId, shopifyProductId}, {kShopifyVariantId, shopifyVariantId}, {kProductName, productName},
        {kOldPrice, oldPrice}, {kNewPrice, newPrice}, {kPriceMode, stored::enumName(priceMode, kPriceUpdateModeNames)},
        {kCurrency, currency}, {kChangedAt, stored::isoText(changedAt)}, {kDigitalConfirmed, digitalConfirmed},
        {kLabelStatus, stored::enumName(labelStatus, kPriceLabelStatusNames)}};
    stored::putText(map, kVariantTitle, variantTitle);
    stored::putDateTime(map, kLabelAcknowledgedAt, labelAcknowledgedAt);
    if (isNewProduct)
        map.insert(kIsNewProduct, true);
    return map;
}

PriceLabelChange PriceLabelChange::fromMap(const QVariantMap& map)
{
    PriceLabelChange change;
    change.id = stored::requiredText(map, kId);
    change.supplierId = stored::requiredText(map, kSupplierId);
    change.supplierName = stored::requiredText(map, kSupplierName);
    change.shopifyProductId = stored::requiredText(map, kShopifyProductId);
    change.shopifyVariantId = stored::requiredText(map, kShopifyVariantId);
    change.productName = stored::requiredText(map, kProductName);
    change.variantTitle = stored::checkedText(map, kVariantTitle);
    change.oldPrice = requiredPounds(map, kOldPrice);
    change.newPrice = requiredPounds(map, kNewPrice);
    change.priceMode = stored::enumValue(map, kPriceMode, kPriceUpdateModeNames, change.priceMode);
    change.currency = stored::text(map, kCurrency, change.currency);
    const std::optional<QDateTime> changedAt = checkedTime(map, kChangedAt);
    // Reached with an empty result only when the key is absent or null, as unreadable text has
    // already thrown in checkedTime.
    if (!changedAt)
        throw Error(QStringLiteral("The stored field \"%1\" is not a date and time.").arg(kChangedAt));
    change.changedAt = *changedAt;
    change.digitalConfirmed = stored::flag(map, kDigitalConfirmed, true);
    change.labelStatus = stored::enumValue(map, kLabelStatus, kPriceLabelStatusNames, change.labelStatus);
    change.labelAcknowledgedAt = checkedTime(map, kLabelAcknowledgedAt);
    // Must default to false, because toMap writes this key only for new products.
    change.isNewProduct = stored::flag(map, kIsNewProduct, false);
    return change;
}

} // namespace ravelin
