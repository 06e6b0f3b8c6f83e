/*
 * Converts between the customer display's document, held as variant maps, and typed values.
 * PosLiveSession::fromMap is the entry point for reading: it takes apart the cart, the receipt and
 * the print request and hands each to its own reader. The small readers at the top set the policy:
 * an absent value gives none and the caller picks the default, while a scalar of the wrong kind
 * throws. Timestamps and nested maps are more lenient and read as none. In the other direction,
 * PosLiveReceipt::of takes its figures from a PaidSale and toJson writes them under the keys
 * fromMap reads.
 */
#include "models/pos/pos_live_models.h"

#include "models/stored_fields.h"
#include "platform/document_store/field_value.h"
#include "platform/error.h"
#include "platform/whole_number.h"
#include "utils/pence.h"

#include <cmath>

namespace ravelin {

namespace {

// Never returns, so the readers below can call it and carry on as if the value had the right kind.
[[noreturn]] void wrongKind(const QString& key, const char* kind)
{
    throw Error(QStringLiteral("The customer display document cannot be read: \"%1\" is not %2.")
                    .arg(key, QLatin1String(kind)));
}

// Tests the held type instead of asking whether it converts, because QVariant would also turn a
// text such as "12" or a bool into a number.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

std::optional<QString> textAt(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    if (platform::isNullValue(v))
        return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        wrongKind(key, "text");
    return v.toString();
}

std::optional<double> numberAt(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    if (platform::isNullValue(v))
        return std::nullopt;
    if (!isNumber(v))
        wrongKind(key, "a number");
    return v.toDouble();
}

// A number cut toward zero; one that is no finite number of a sane size is refused
// rather than converted, which would be undefined.
std::optional<qint64> wholeAt(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    if (platform::isNullValue(v))
        return std::nullopt;
    // These integer types fit qint64 and skip the detour through double, which would lose digits
    // in very large values. ULongLong may not fit, so it takes the checked path below.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt)
        return v.toLongLong();
    // Null was ruled out above and numberAt throws for other kinds, so the result can be
    // dereferenced. Then 3.9 gives 3 and -3.9 gives -3.
    const std::optional<double> number = numberAt(map, key);
    if (!std::isfinite(*number) || std::fabs(*number) > double(platform::kLargestExactWhole))
        wrongKind(key, "a whole number of a usable size");
    return qint64(std::trunc(*number));
}

std::optional<bool> flagAt(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    if (platform::isNullValue(v))
        return std::nullopt;
    if (v.typeId() != QMetaType::Bool)
        wrongKind(key, "true or false");
    return v.toBool();
}

std::optional<QVariantMap> mapAt(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    // A value of another kind gives none here instead of failing; a caller that must tell the two
    // apart checks for itself, as vatAt does.
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

// A value that is not text throws, but a name for which stored::enumFromName gives none is left to
// the caller, which can fall back to a default.
template <typename E, std::size_t N>
std::optional<E> enumAt(const QVariantMap& map, const QString& key, const std::array<const char*, N>& names)
{
    const std::optional<QString> name = textAt(map, key);
    return name ? stored::enumFromName<E>(*name, names) : std::nullopt;
}

} // namespace

// Uses the same name table that PosLiveSession::fromMap reads with, so a written stage reads back
// as itself.
QString posPaymentStageText(PosPaymentStage stage) { return stored::enumName(stage, kPosPaymentStageNames); }

// Accepts a date-time, whole milliseconds since the epoch or ISO text, and gives local time for
// all three. Anything else, a double included, gives none without throwing, so a bad stamp does
// not cost the whole document.
std::optional<QDateTime> readTimestamp(const QVariant& value)
{
    if (platform::isNullValue(value))
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? std::optional(time.toLocalTime()) : std::nullopt;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
    case QMetaType::QString: {
        const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        return time.isValid() ? std::optional(time.toLocalTime()) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

qint64 PosLiveItem::unitPence() const { return pence::fromPounds(unitPrice); }

qint64 PosLiveItem::linePence() const { return pence::times(quantity, unitPence()); }

QString PosLiveItem::displayTitle() const
{
    const QString variant = variantTitle.trimmed();
    // fromMap reads no custom mark, so a custom line is recognised by its "Custom" variant title.
    // The comparison is exact after trimming.
    if (variant.isEmpty() || variant == QLatin1String("Default Title") || variant == QLatin1String("Custom"))
        return productTitle;
    return productTitle + QStringLiteral(" \u2014 ") + variant;
}

PosLiveItem PosLiveItem::fromMap(const QVariantMap& map)
{
    PosLiveItem item;
    item.productTitle = textAt(map, QStringLiteral("productTitle")).value_or(QString());
    item.variantTitle = textAt(map, QStringLiteral("variantTitle")).value_or(QString());
    item.unitPrice = numberAt(map, QStringLiteral("unitPrice")).value_or(0);
    item.quantity = wholeAt(map, QStringLiteral("quantity")).value_or(1);
    const std::optional<QString> image = textAt(map, QStringLiteral("imageUrl"));
    // An empty address is treated as no picture, so imageUrl is never set to an empty text.
    if (image && !image->isEmpty())
        item.imageUrl = image;
    return item;
}

namespace {

// Shared by vatJson and vatAt, so the written and the read keys cannot drift apart.
const QString kVatNet = QStringLiteral("netPence");
const QString kVatAmount = QStringLiteral("vatPence");
const QString kVatGross = QStringLiteral("grossPence");
const QString kVatPercent = QStringLiteral("ratePercent");

QVariant vatJson(const std::optional<VatBreakdown>& vat)
{
    if (!vat)
        return QVariant::fromValue(nullptr);
    return QVariantMap{{kVatNet, vat->netPence}, {kVatAmount, vat->vatPence}, {kVatGross, vat->grossPence},
        {kVatPercent, vat->rate.percent}};
}

std::optional<VatBreakdown> vatAt(const QVariantMap& map, const QString& key)
{
    const std::optional<QVariantMap> vat = mapAt(map, key);
    // mapAt gives none both for an absent value and for one of the wrong kind; only the second is
    // an error.
    if (!vat) {
        if (!platform::isNullValue(map.value(key)))
            wrongKind(key, "a map");
        return std::nullopt;
    }
    VatBreakdown breakdown;
    breakdown.netPence = wholeAt(*vat, kVatNet).value_or(0);
    breakdown.vatPence = wholeAt(*vat, kVatAmount).value_or(0);
    breakdown.grossPence = wholeAt(*vat, kVatGross).value_or(0);
    // A breakdown stored without a rate is taken to be at the standard rate. The pence figures are
    // read as they stand and not worked out again from it.
    breakdown.rate.percent = int(wholeAt(*vat, kVatPercent).value_or(VatRate::standard().percent));
    return breakdown;
}

} // namespace

QVariantMap PosLiveReceipt::toJson() const
{
    return {
        {QStringLiteral("orderName"), orderName},
        {QStringLiteral("orderId"), stored::nullable(orderId)},
        {QStringLiteral("paymentMethodLabel"), paymentMethodLabel},
        {QStringLiteral("cardDisplay"), stored::nullable(cardDisplay)},
        {QStringLiteral("salePence"), salePence},
        {QStringLiteral("tipPence"), tipPence},
        {QStringLiteral("totalPence"), totalPence},
        {QStringLiteral("tenderedPence"), tenderedPence},
        {QStringLiteral("changePence"), changePence},
        {QStringLiteral("giftCardPence"), giftCardPence},
        {QStringLiteral("vat"), vatJson(vat)},
        {QStringLiteral("orderStatusUrl"), stored::nullable(orderStatusUrl)},
        {QStringLiteral("thermal"), thermal},
    };
}

// The sale figure is what the method took for the goods, so sale plus tip equals the total. With
// goods of 5000, a tip of 500 and 2000 paid by gift card, the total is 3500, the sale figure 3000
// and the gift card 2000. The status address and the thermal flag are not part of a PaidSale and
// keep their defaults.
PosLiveReceipt PosLiveReceipt::of(const PaidSale& sale)
{
    PosLiveReceipt receipt;
    receipt.orderName = sale.orderName;
    receipt.orderId = sale.orderId;
    receipt.paymentMethodLabel = sale.methodLabel();
    receipt.cardDisplay = sale.cardDisplay();
    receipt.salePence = sale.chargedForGoodsPence();
    receipt.tipPence = sale.tipPence;
    receipt.totalPence = sale.chargedPence;
    receipt.tenderedPence = sale.tenderedPence;
    receipt.changePence = sale.changePence;
    receipt.giftCardPence = sale.giftCardTenderPence;
    receipt.vat = sale.vat;
    return receipt;
}

// Missing amounts read as 0, but a missing VAT map stays absent, so "no breakdown" remains
// distinct from a breakdown of zero.
PosLiveReceipt PosLiveReceipt::fromMap(const QVariantMap& map)
{
    PosLiveReceipt receipt;
    receipt.orderName = textAt(map, QStringLiteral("orderName")).value_or(QString());
    receipt.orderId = textAt(map, QStringLiteral("orderId"));
    receipt.paymentMethodLabel = textAt(map, QStringLiteral("paymentMethodLabel")).value_or(QString());
    receipt.cardDisplay = textAt(map, QStringLiteral("cardDisplay"));
    receipt.salePence = wholeAt(map, QStringLiteral("salePence")).value_or(0);
    receipt.tipPence = wholeAt(map, QStringLiteral("tipPence")).value_or(0);
    receipt.totalPence = wholeAt(map, QStringLiteral("totalPence")).value_or(0);
    receipt.tenderedPence = wholeAt(map, QStringLiteral("tenderedPence")).value_or(0);
    receipt.changePence = wholeAt(map, QStringLiteral("changePence")).value_or(0);
    receipt.giftCardPence = wholeAt(map, QStringLiteral("giftCardPence")).value_or(0);
    receipt.vat = vatAt(map, QStringLiteral("vat"));
    receipt.orderStatusUrl = textAt(map, QStringLiteral("orderStatusUrl"));
    receipt.thermal = flagAt(map, QStringLiteral("thermal")).value_or(false);
    return receipt;
}

PrintRequest PrintRequest::fromMap(const QVariantMap& map)
{
    // A missing id becomes empty text, and a missing or unreadable time becomes none.
    return {textAt(map, kId).value_or(QString()), readTimestamp(map.value(kFulfilledAt))};
}

// A check of shape only, made before anything is looked up by position: length, exactly one @
// sign, and no blanks or control characters.
bool looksLikeDisplayEmail(const QString& text)
{
    if (text.size() > kMostDisplayEmailLength || text.count(u'@') != 1)
        return false;
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    const qsizetype at = text.indexOf(u'@');
    // Something must precede the @, and the first dot after it may not follow directly. With the @
    // at index 1, a first dot at index 2 is refused and one at index 3 accepted. No dot at all
    // gives -1, which fails the same comparison.
    return at > 0 && text.indexOf(u'.', at + 1) > at + 1 && !text.endsWith(u'.');
}

bool PosLiveSession::isStale(qint64 maxAgeSeconds, const QDateTime& now) const
{
    // Without an update time the session is not called stale. With a limit of 60 seconds, an age
    // of exactly 60000 ms still passes and 60001 is stale; a time ahead of now gives a negative
    // age and is not stale.
    return updatedAt && updatedAt->msecsTo(now) > maxAgeSeconds * 1000;
}

bool PosLiveSession::displayConnected(const QDateTime& now) const
{
    // Here a missing stamp means not connected, the opposite default to isStale, and the limit
    // itself still counts as connected.
    return displaySeenAt && displaySeenAt->msecsTo(now) <= kConnectedSeconds * 1000;
}

PosLiveSession PosLiveSession::fromMap(const QVariantMap& map)
{
    PosLiveSession session;
    // A document without a cart map reads as an empty cart: no lines and no customer taken from
    // it.
    const QVariantMap cart = mapAt(map, kCart).value_or(QVariantMap());
    for (const QVariant& line : cart.value(QStringLiteral("items")).toList()) {
        // Entries that are not maps are skipped, yet a wrongly typed field inside a map still
        // throws and fails the session.
        if (line.typeId() == QMetaType::QVariantMap)
            session.items.append(PosLiveItem::fromMap(line.toMap()));
    }
    session.subtotalPence = wholeAt(map, kSubtotal).value_or(0);
    session.saleTotalPence = wholeAt(map, kSaleTotal).value_or(0);
    // Falls back to the sale total, so that total has to be read first.
    session.amountDuePence = wholeAt(map, kAmountDue).value_or(session.saleTotalPence);
    session.status = enumAt<PosLiveStatus>(map, kStatus, kPosLiveStatusNames).value_or(PosLiveStatus::idle);
    // Derived from the two totals rather than read: 4500 against a subtotal of 5000 is a
    // reduction, equal totals are not.
    session.hasReduction = session.saleTotalPence < session.subtotalPence;
    if (const auto receipt = mapAt(map, kReceipt))
        session.receipt = PosLiveReceipt::fromMap(*receipt);
    // This address comes from the top level of the document and the one below from inside the
    // cart; they are kept apart because they may differ.
    session.customerEmail = textAt(map, kCustomerEmail);
    session.customerName = textAt(cart, QStringLiteral("customerName"));
    session.cartCustomerEmail = textAt(cart, QStringLiteral("customerEmail"));
    session.paymentStage = enumAt<PosPaymentStage>(map, kPaymentStage, kPosPaymentStageNames);
    session.paymentMethod = textAt(map, kPaymentMethod);
    if (const auto request = mapAt(map, kPrintRequest))
        session.printRequest = PrintRequest::fromMap(*request);
    session.sessionId = textAt(map, kSessionId);
    // Not kept in the record, but a document holding another kind there is damaged.
    textAt(map, kTillName);
    // An unreadable stamp becomes none, which isStale takes as fresh and displayConnected as not
    // connected.
    session.updatedAt = readTimestamp(map.value(kUpdatedAt));
    session.displaySeenAt = readTimestamp(map.value(kDisplaySeenAt));
    return session;
}

} // namespace ravelin
