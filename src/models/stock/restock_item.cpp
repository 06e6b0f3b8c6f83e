/*
 * Builds, copies, moves and stores the lines of the supplier restock list. A line's id is derived
 * from its variant and supplier, so a move to another supplier gives it a new id along with the
 * new price fields. The changing methods return a copy, except placeAt, which alters the line it
 * is called on. toMap and fromMap mirror each other key by key, so a new field has to be added to
 * both.
 */
#include "models/stock/restock_item.h"

#include "models/stored_fields.h"
#include "platform/ids.h"

namespace ravelin {

namespace {

// The null is a real value of the map, so the key is written even when there is no price.
QVariant nullablePounds(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

// Widened to qint64 so that the pack size is stored as the same integer type as the quantities.
QVariant nullableCount(const std::optional<int>& value)
{
    return value ? QVariant(qint64(*value)) : QVariant::fromValue(nullptr);
}

// The fallback covers only a reader that returns nothing; a value of the wrong kind throws in the
// reader before it gets here.
qint64 wholeOr(const QVariantMap& map, const QString& key, qint64 fallback)
{
    return stored::checkedWhole(map, key).value_or(fallback);
}

bool flagOr(const QVariantMap& map, const QString& key, bool fallback)
{
    return stored::checkedFlag(map, key).value_or(fallback);
}

// Takes two steps with different outcomes: a value that is not text fails in checkedText, while a
// text that is not in the table gives the fallback, so one unfamiliar name does not make the whole
// line unreadable.
template <typename E, std::size_t N>
E storedEnum(const QVariantMap& map, const QString& key, const std::array<const char*, N>& names, E fallback)
{
    const std::optional<QString> name = stored::checkedText(map, key);
    return name ? stored::enumFromName<E>(*name, names).value_or(fallback) : fallback;
}

} // namespace

QDateTime RestockItem::defaultAddedAt()
{
    // Made once: every line made starts with it, and making a local time asks the system
    // for its time zone.
    static const QDateTime kDefault(QDate(2026, 1, 1), QTime(0, 0));
    return kDefault;
}

// Depends on the two ids alone, so adding the same pair twice arrives at the same line id. Variant
// "v1" without a supplier hashes "restock/v1/unassigned". Changing this text would give pairs
// already stored a different id.
QString RestockItem::stableId(const QString& variantId, const std::optional<QString>& supplierId)
{
    return platform::uuidV5(QStringLiteral("restock/") + variantId + u'/'
        + (supplierId ? *supplierId : QStringLiteral("unassigned")));
}

QString RestockItem::qtyLabel() const
{
    const QString unit = orderByBottle ? QStringLiteral(" bottle") : QStringLiteral(" case");
    return QString::number(qty) + unit + (qty == 1 ? QString() : QStringLiteral("s"));
}

// The quantity is taken from the changes unconditionally and starts there as 1, so a caller that
// only wants a new reason must still pass the current quantity: a line of 6 would otherwise become
// 1. The id and the supplier stay as they are.
RestockItem RestockItem::copyWith(const RestockItemChanges& changes) const
{
    RestockItem line = *this;
    line.qty = changes.qty;
    line.suggestedQty = changes.suggestedQty.value_or(suggestedQty);
    line.reason = changes.reason.value_or(reason);
    line.soldQty = changes.soldQty.value_or(soldQty);
    line.stockAtAdd = changes.stockAtAdd.value_or(stockAtAdd);
    line.thresholdAtAdd = changes.thresholdAtAdd.value_or(thresholdAtAdd);
    line.qtyEdited = changes.qtyEdited.value_or(qtyEdited);
    // These three are optional in the line as well, so a given value replaces the old one and an
    // absent one keeps it; a price, once set, cannot be cleared this way.
    if (changes.unitPrice)
        line.unitPrice = changes.unitPrice;
    if (changes.packSize)
        line.packSize = changes.packSize;
    if (changes.cheapestBottleCost)
        line.cheapestBottleCost = changes.cheapestBottleCost;
    line.chosenIsCheapest = changes.chosenIsCheapest.value_or(chosenIsCheapest);
    return line;
}

// The quantity is carried over as a bare number and qtyLabel then reads it in the target's unit: 3
// cases moved to a supplier ordered from by the bottle show as "3 bottles".
RestockItem RestockItem::movedToSupplier(const RestockMoveTarget& target) const
{
    RestockItem line = *this;
    line.placeAt(target, stableId(variantId, target.supplierId));
    line.supplierChosen = true;
    return line;
}

// The id is not worked out or checked here, so the caller must pass the one stableId gives for
// this variant and the target's supplier. Unlike movedToSupplier, it leaves supplierChosen
// untouched.
void RestockItem::placeAt(const RestockMoveTarget& target, QString lineId)
{
    id = std::move(lineId);
    supplierId = target.supplierId;
    supplierName = target.supplierName;
    supplierCode = target.supplierCode;
    unitPrice = target.unitPrice;
    packSize = target.packSize;
    orderByBottle = target.orderByBottle;
    chosenIsCheapest = target.chosenIsCheapest;
}

// Filled by position, so the order must follow the declaration of RestockMoveTarget. The first
// three are all optional texts, and swapping them would still compile. Passing the result to
// placeAt with the old id puts a moved line back.
RestockMoveTarget RestockItem::moveTarget() const
{
    return {supplierId, supplierName, supplierCode, unitPrice, packSize, orderByBottle, chosenIsCheapest};
}

QVariantMap RestockItem::toMap() const
{
    return {
        {kId, id},
        {kVariantId, variantId},
        {kSupplierId, stored::nullable(supplierId)},
        {kProductTitle, productTitle},
        {kVariantTitle, stored::nullable(variantTitle)},
        {kSku, stored::nullable(sku)},
        {kProductId, stored::nullable(productId)},
        {kImageUrl, stored::nullable(imageUrl)},
        {kSupplierName, stored::nullable(supplierName)},
        {kSupplierCode, stored::nullable(supplierCode)},
        {kUnitPrice, nullablePounds(unitPrice)},
        {kPackSize, nullableCount(packSize)},
        {kOrderByBottle, orderByBottle},
        {kCheapestBottleCost, nullablePounds(cheapestBottleCost)},
        {kChosenIsCheapest, chosenIsCheapest},
        {kQty, qty},
        {kSuggestedQty, suggestedQty},
        {kReason, stored::enumName(reason, kRestockReasonNames)},
        {kSoldQty, soldQty},
        {kStockAtAdd, stockAtAdd},
        {kThresholdAtAdd, thresholdAtAdd},
        {kQtyEdited, qtyEdited},
        {kSupplierChosen, supplierChosen},
        {kAddedBy, stored::nullable(addedBy)},
        {kAddedByDeviceId, stored::nullable(addedByDeviceId)},
        {kAddedAt, stored::isoText(addedAt)},
        {kSource, stored::enumName(source, kRestockSourceNames)},
    };
}

RestockItem RestockItem::fromMap(const QVariantMap& map)
{
    RestockItem line;
    // The id is the one field that must be there; the others fall back to none or to a default
    // when absent.
    line.id = stored::requiredText(map, kId);
    line.variantId = stored::checkedText(map, kVariantId).value_or(QString());
    line.supplierId = stored::checkedText(map, kSupplierId);
    line.productTitle = stored::checkedText(map, kProductTitle).value_or(kUnknownProduct);
    line.variantTitle = stored::checkedText(map, kVariantTitle);
    line.sku = stored::checkedText(map, kSku);
    line.productId = stored::checkedText(map, kProductId);
    line.imageUrl = stored::checkedText(map, kImageUrl);
    line.supplierName = stored::checkedText(map, kSupplierName);
    line.supplierCode = stored::checkedText(map, kSupplierCode);
    line.unitPrice = stored::checkedPounds(map, kUnitPrice);
    if (const std::optional<qint64> pack = stored::checkedWhole(map, kPackSize))
        line.packSize = int(*pack);
    line.orderByBottle = flagOr(map, kOrderByBottle, false);
    line.cheapestBottleCost = stored::checkedPounds(map, kCheapestBottleCost);
    // Falls back to true, as a newly made line has it, while a RestockMoveTarget starts at false.
    line.chosenIsCheapest = flagOr(map, kChosenIsCheapest, true);
    line.qty = wholeOr(map, kQty, 1);
    // Has to come after qty, which is its fallback: a stored quantity of 6 without a suggestion
    // gives a suggestion of 6, not 1.
    line.suggestedQty = wholeOr(map, kSuggestedQty, line.qty);
    line.reason = storedEnum(map, kReason, kRestockReasonNames, RestockReason::manual);
    line.soldQty = wholeOr(map, kSoldQty, 0);
    line.stockAtAdd = wholeOr(map, kStockAtAdd, 0);
    line.thresholdAtAdd = wholeOr(map, kThresholdAtAdd, 0);
    line.qtyEdited = flagOr(map, kQtyEdited, false);
    line.supplierChosen = flagOr(map, kSupplierChosen, false);
    line.addedBy = stored::checkedText(map, kAddedBy);
    line.addedByDeviceId = stored::checkedText(map, kAddedByDeviceId);
    // A fixed time rather than the current one, so reading the same document twice gives equal
    // lines.
    line.addedAt = stored::optionalDateTime(map, kAddedAt).value_or(defaultAddedAt());
    line.source = storedEnum(map, kSource, kRestockSourceNames, RestockSource::list);
    return line;
}

} // namespace ravelin
