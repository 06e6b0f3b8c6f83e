/*
 * Holds the arithmetic, the copying and the stored JSON form of the till cart. Amounts run as a
 * chain: line pence add up to the subtotal, the discount and then the redemption come off it, and
 * the gift card is applied to what remains to give the amount due. Each step calls the ones before
 * it afresh, so nothing needs recalculating after a change. Changes go through copyWith, which
 * returns a new value. For a sale, toDraftOrderLineItems makes the order lines and itemsLeftAfter
 * later matches such lines back to the cart.
 */
#include "models/pos/pos_cart.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "utils/json_text_writer.h"
#include "utils/ordered_json.h"
#include "utils/pence.h"

#include <QJsonArray>

namespace ravelin {

namespace {
const QString kDefaultTitle = QStringLiteral("Default Title");

// Strict readers of the stored cart: absent or null gives none, another kind fails.
QString wrongKind(const QString& key, const QString& kind)
{
    return QStringLiteral("The stored cart's \"%1\" is not %2.").arg(key, kind);
}

std::optional<QString> text(const QJsonObject& json, const char* name)
{
    return stored::checkedText(json, QLatin1String(name), wrongKind);
}

std::optional<double> number(const QJsonObject& json, const char* name)
{
    return stored::checkedPounds(json, QLatin1String(name), wrongKind);
}

// Any number, cut toward zero.
std::optional<qint64> whole(const QJsonObject& json, const char* name)
{
    const auto value = number(json, name);
    if (!value)
        return std::nullopt;
    // A stored 2.9 reads as 2, and sizes beyond pence::kMost in either direction are held to it.
    return platform::clampedWhole<qint64>(*value, -pence::kMost, pence::kMost, 0);
}

bool flag(const QJsonObject& json, const char* name)
{
    return stored::checkedFlag(json, QLatin1String(name), wrongKind).value_or(false);
}

// Two overloads, one for a plain field and one for an optional field. In both, an absent value
// leaves the field as it was, so passing none can never clear it; copyWith needs its clear flags
// for that.
template <typename T>
void replaceIf(T& field, const std::optional<T>& value)
{
    if (value)
        field = *value;
}

template <typename T>
void replaceIf(std::optional<T>& field, const std::optional<T>& value)
{
    if (value)
        field = value;
}
} // namespace

qint64 PosCartItem::unitPence() const { return pence::fromPounds(unitPrice); }

// The unit price is rounded to pence first and multiplied afterwards, the same order paid sale
// lines use, so cart and receipt agree line by line.
qint64 PosCartItem::linePence() const { return pence::times(quantity, unitPence()); }

QString PosCartItem::displayTitle() const
{
    if (isCustom || variantTitle == kDefaultTitle)
        return productTitle;
    return productTitle + QStringLiteral(" \u2014 ") + variantTitle;
}

// A plain substring test with one space between the words: "Gift Card 25" matches, "Giftcard" does
// not.
bool PosCartItem::sellsGiftCard(const QString& title) { return title.toLower().contains(QLatin1String("gift card")); }

// The quantity is taken as given, with no lower bound applied, so a caller that means to remove a
// line has to drop it from items itself.
PosCartItem PosCartItem::copyWith(std::optional<qint64> newQuantity, std::optional<bool> excluded) const
{
    PosCartItem copy = *this;
    replaceIf(copy.quantity, newQuantity);
    replaceIf(copy.excludedFromDiscount, excluded);
    return copy;
}

void PosCartItem::writeJson(JsonTextWriter& out) const
{
    out.beginObject();
    out.key(kVariantId);
    out.string(variantId);
    out.key(kProductTitle);
    out.string(productTitle);
    out.key(kVariantTitle);
    out.string(variantTitle);
    out.key(kUnitPrice);
    out.number(unitPrice);
    out.key(kQuantity);
    out.integer(quantity);
    out.optionalString(kImageUrl, imageUrl);
    out.optionalString(kSourceLocationId, sourceLocationId);
    out.key(kIsCustom);
    out.boolean(isCustom);
    out.key(kExcludedFromDiscount);
    out.boolean(excludedFromDiscount);
    out.endObject();
}

PosCartItem PosCartItem::fromJson(const QJsonObject& json)
{
    PosCartItem item;
    // The variant id is the one field without a default, because itemsLeftAfter matches product
    // lines by it.
    const auto id = text(json, kVariantId);
    if (!id)
        throw Error(wrongKind(QLatin1String(kVariantId), QStringLiteral("text")));
    item.variantId = *id;
    item.productTitle = text(json, kProductTitle).value_or(QString());
    // Falling back to the default title makes displayTitle() show the product title alone.
    item.variantTitle = text(json, kVariantTitle).value_or(kDefaultTitle);
    item.unitPrice = number(json, kUnitPrice).value_or(0);
    item.quantity = whole(json, kQuantity).value_or(1);
    item.imageUrl = text(json, kImageUrl);
    item.sourceLocationId = text(json, kSourceLocationId);
    item.isCustom = flag(json, kIsCustom);
    item.excludedFromDiscount = flag(json, kExcludedFromDiscount);
    return item;
}

// Values are applied first and clear flags after them; the other way round, a value given with its
// flag would survive the clearing. A new fixed discount does not reset the percentage, so a switch
// from percent to fixed must also pass a percentage of 0, or discountPence() goes on using the
// percentage.
PosCartState PosCartState::copyWith(const PosCartChange& change) const
{
    PosCartState next = *this;
    replaceIf(next.items, change.items);
    replaceIf(next.customerId, change.customerId);
    replaceIf(next.customerName, change.customerName);
    replaceIf(next.customerEmail, change.customerEmail);
    replaceIf(next.loyaltyAccount, change.loyaltyAccount);
    replaceIf(next.manualDiscountPence, change.manualDiscountPence);
    replaceIf(next.manualDiscountPercent, change.manualDiscountPercent);
    replaceIf(next.discountLabel, change.discountLabel);
    replaceIf(next.redeemPointsSpent, change.redeemPointsSpent);
    replaceIf(next.redeemPence, change.redeemPence);
    replaceIf(next.giftCardId, change.giftCardId);
    replaceIf(next.giftCardPence, change.giftCardPence);
    replaceIf(next.giftCardLast4, change.giftCardLast4);
    replaceIf(next.saleKey, change.saleKey);
    if (change.clearSaleKey)
        next.saleKey.reset();
    if (change.clearCustomer) {
        next.customerId.reset();
        next.customerName.reset();
        next.customerEmail.reset();
        next.loyaltyAccount.reset();
    }
    // Redeemed points go with the customer they belong to, while clearRedemption alone keeps the
    // customer. The manual discount and the gift card are untouched by either flag.
    if (change.clearCustomer || change.clearRedemption) {
        next.redeemPointsSpent = 0;
        next.redeemPence = 0;
    }
    if (change.clearDiscount) {
        next.manualDiscountPence = 0;
        next.manualDiscountPercent = 0;
        next.discountLabel.reset();
    }
    if (change.clearGiftCard) {
        next.giftCardId.reset();
        next.giftCardPence = 0;
        next.giftCardLast4.reset();
    }
    return next;
}

qint64 PosCartState::subtotalPence() const
{
    qint64 sum = 0;
    for (const PosCartItem& item : items)
        sum = pence::add(sum, item.linePence());
    return sum;
}

qint64 PosCartState::discountableSubtotalPence() const
{
    qint64 sum = 0;
    for (const PosCartItem& item : items) {
        if (!item.excludedFromDiscount)
            sum = pence::add(sum, item.linePence());
    }
    return sum;
}

qint64 PosCartState::discountPence() const
{
    const qint64 discountable = discountableSubtotalPence();
    // 15 percent of 1999 is 299.85, rounded to 300. The clamp below holds a percentage over 100 to
    // the discountable sum and turns a negative fixed amount into 0.
    const qint64 wanted = manualDiscountPercent > 0
        ? pence::rounded(double(discountable) * manualDiscountPercent / 100)
        : manualDiscountPence;
    return pence::clamp(wanted, 0, discountable);
}

qint64 PosCartState::redemptionPence() const
{
    // Measured against the whole subtotal, so points can also pay for lines excluded from the
    // discount. With 3000 less a discount of 300, a redemption of 5000 is held to 2700. The floor
    // of 0 keeps the clamp's upper bound from falling below its lower one.
    const qint64 left = std::max<qint64>(pence::add(subtotalPence(), -discountPence()), 0);
    return pence::clamp(redeemPence, 0, left);
}

qint64 PosCartState::totalReductionPence() const { return pence::add(discountPence(), redemptionPence()); }

qint64 PosCartState::saleTotalPence() const
{
    const qint64 subtotal = subtotalPence();
    // A subtotal of 5000 with 500 discount and 1000 redeemed leaves 3500.
    return pence::clamp(pence::add(subtotal, -totalReductionPence()), 0, subtotal);
}

// The stored amount may exceed the sale: 4000 on a sale of 3500 applies 3500 and leaves nothing
// due. If a line is added later, more of the 4000 applies without a change to the field.
qint64 PosCartState::giftCardAppliedPence() const { return pence::clamp(giftCardPence, 0, saleTotalPence()); }

qint64 PosCartState::amountDuePence() const
{
    const qint64 total = saleTotalPence();
    return pence::clamp(pence::add(total, -giftCardAppliedPence()), 0, total);
}

bool PosCartState::hasReductions() const { return totalReductionPence() > 0; }

// A card attached to a sale already reduced to 0 pays nothing and so does not count as tender.
bool PosCartState::hasGiftCardTender() const { return giftCardId.has_value() && giftCardAppliedPence() >= 1; }

QList<DraftOrderLineItem> PosCartState::toDraftOrderLineItems(const QString& defaultLocationId) const
{
    QList<DraftOrderLineItem> lines;
    lines.reserve(items.size());
    for (const PosCartItem& item : items) {
        DraftOrderLineItem line;
        line.id = DraftOrderLineItem::kPendingId;
        line.title = item.displayTitle();
        line.quantity = item.quantity;
        line.price = item.unitPrice;
        // The missing variant id is also how itemsLeftAfter recognises a custom line in the order.
        if (!item.isCustom) {
            line.variantId = item.variantId;
            line.locationId = item.sourceLocationId.value_or(defaultLocationId);
        }
        lines.append(std::move(line));
    }
    return lines;
}

std::optional<QList<PosCartItem>> PosCartState::itemsLeftAfter(const QList<DraftOrderLineItem>& sold) const
{
    // Works on a copy, so a sale that does not fit leaves the cart as it was.
    QList<PosCartItem> left = items;
    for (const DraftOrderLineItem& line : sold) {
        qint64 owed = line.quantity;
        for (PosCartItem& item : left) {
            // An order line does not carry a custom line's generated id, so title and price
            // identify it instead. Prices are compared in pence because two doubles for the same
            // price may differ slightly.
            const bool same = line.variantId ? !item.isCustom && item.variantId == *line.variantId
                                             : item.isCustom && item.displayTitle() == line.title
                    && item.unitPence() == pence::fromPounds(line.price);
            if (!same || owed <= 0)
                continue;
            // One sold line may draw on several cart lines. With 2 and 3 of a variant in the cart
            // and 4 sold, the first gives 2 and the second gives 2, which leaves 0 and 1.
            const qint64 taken = std::min(owed, item.quantity);
            item.quantity -= taken;
            owed -= taken;
        }
        // A shortfall on one line rejects the whole match, whatever was taken for the lines before
        // it.
        if (owed > 0)
            return std::nullopt;
    }
    // Used-up lines are dropped only now, since removing them inside the loops would disturb the
    // iteration over left.
    left.removeIf([](const PosCartItem& item) { return item.quantity <= 0; });
    return left;
}

void PosCartState::writeJson(JsonTextWriter& out) const
{
    out.beginObject();
    out.key(kItems);
    out.beginArray();
    for (const PosCartItem& item : items)
        item.writeJson(out);
    out.endArray();
    out.optionalString(kCustomerId, customerId);
    out.optionalString(kCustomerName, customerName);
    out.optionalString(kCustomerEmail, customerEmail);
    out.key(kManualDiscountPence);
    out.integer(manualDiscountPence);
    out.key(kManualDiscountPercent);
    out.number(manualDiscountPercent);
    out.optionalString(kDiscountLabel, discountLabel);
    out.key(kRedeemPointsSpent);
    out.integer(redeemPointsSpent);
    out.key(kRedeemPence);
    out.integer(redeemPence);
    out.optionalString(kGiftCardId, giftCardId);
    out.key(kGiftCardPence);
    out.integer(giftCardPence);
    out.optionalString(kGiftCardLast4, giftCardLast4);
    // Without a key the field is left out altogether, unlike the other optionals, which are
    // written as null.
    if (saleKey)
        out.optionalString(kSaleKey, saleKey);
    out.endObject();
}

QByteArray PosCartState::toJsonText() const
{
    JsonTextWriter out;
    writeJson(out);
    return out.take();
}

PosCartState PosCartState::fromJson(const QJsonObject& json)
{
    PosCartState cart;
    const QJsonArray items = stored::checkedList(json, QLatin1String(kItems), wrongKind).value_or(QJsonArray());
    for (const QJsonValue& entry : items) {
        // An entry that is an object but has no variant id still throws from PosCartItem::fromJson
        // and fails the whole cart.
        if (entry.isObject())
            cart.items.append(PosCartItem::fromJson(entry.toObject()));
    }
    cart.customerId = text(json, kCustomerId);
    cart.customerName = text(json, kCustomerName);
    cart.customerEmail = text(json, kCustomerEmail);
    cart.manualDiscountPence = whole(json, kManualDiscountPence).value_or(0);
    cart.manualDiscountPercent = number(json, kManualDiscountPercent).value_or(0);
    cart.discountLabel = text(json, kDiscountLabel);
    cart.redeemPointsSpent = whole(json, kRedeemPointsSpent).value_or(0);
    cart.redeemPence = whole(json, kRedeemPence).value_or(0);
    cart.giftCardId = text(json, kGiftCardId);
    cart.giftCardPence = whole(json, kGiftCardPence).value_or(0);
    cart.giftCardLast4 = text(json, kGiftCardLast4);
    cart.saleKey = text(json, kSaleKey);
    return cart;
}

PosCartState PosCartState::fromJsonText(const QByteArray& text)
{
    // The parameter hides the text() reader within this function; fields are read in fromJson,
    // where the reader is visible.
    const std::optional<QJsonValue> value = jsonValue(text);
    if (!value || !value->isObject())
        throw Error(QStringLiteral("The stored cart is not a JSON object."));
    return fromJson(value->toObject());
}

} // namespace ravelin
