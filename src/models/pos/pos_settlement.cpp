/*
 * Converts a day's till settlement and its transactions to and from stored maps, and estimates the
 * card fees of the day. Writing nests each transaction's map in a list inside the settlement's
 * map; reading walks the same keys back and throws as soon as a field breaks the rules. The stored
 * totals are taken as they stand and are not recomputed from the transactions, so whoever changes
 * one has to keep the other in step.
 */
#include "models/pos/pos_settlement.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "utils/pence.h"

#include <QVariantList>

#include <algorithm>

namespace ravelin {

namespace {
// A stored date-time text, none when absent; a text that does not parse fails.
std::optional<QDateTime> checkedDateTime(const QVariantMap& map, const QString& name)
{
    const std::optional<QString> text = stored::checkedText(map, name);
    if (!text)
        return std::nullopt;
    // The text was fetched first to tell two cases apart: no text at all is an allowed absence,
    // while text that yields no date here is an error that quotes it.
    const std::optional<QDateTime> value = stored::optionalDateTime(map, name);
    if (!value)
        throw Error(QStringLiteral("The stored field \"%1\" is not a date and time: \"%2\".").arg(name, *text));
    return value;
}

// E appears only in the return type, so callers name it explicitly, while N is deduced from the
// table. The table passed has to be the one the value was written with.
template <typename E, std::size_t N>
E requiredEnum(const QVariantMap& map, const QString& name, const std::array<const char*, N>& names)
{
    const QString text = stored::requiredText(map, name);
    const std::optional<E> value = stored::enumFromName<E>(text, names);
    if (!value)
        throw Error(QStringLiteral("The stored field \"%1\" holds the unknown value \"%2\".").arg(name, text));
    return *value;
}

// Lets an absent figure count as zero, so only figures read with requiredInteger are mandatory.
qint64 wholeOrZero(const QVariantMap& map, const QString& name) { return stored::checkedInteger(map, name).value_or(0); }
} // namespace

QVariantMap PosTransaction::toMap() const
{
    // The method is stored by its name from the table that fromMap searches; renaming an entry
    // there would make transactions already stored under the old name fail to read.
    QVariantMap map{{kId, id}, {kShopifyOrderName, shopifyOrderName},
        {kMethod, stored::enumName(method, kPosPaymentMethodNames)}, {kSalePence, salePence},
        {kTipPence, tipPence}, {kTimestamp, stored::isoText(timestamp)}};
    stored::putText(map, kStripePaymentIntentId, stripePaymentIntentId);
    stored::putText(map, kStaffName, staffName);
    stored::putText(map, kStaffId, staffId);
    return map;
}

PosTransaction PosTransaction::fromMap(const QVariantMap& map)
{
    PosTransaction transaction;
    transaction.id = stored::requiredText(map, kId);
    transaction.shopifyOrderName = stored::requiredText(map, kShopifyOrderName);
    transaction.method = requiredEnum<PosPaymentMethod>(map, kMethod, kPosPaymentMethodNames);
    transaction.salePence = stored::requiredInteger(map, kSalePence);
    transaction.tipPence = wholeOrZero(map, kTipPence);
    // checkedDateTime accepts an absent value, so the rule that a transaction must have a time is
    // enforced by the check that follows.
    const std::optional<QDateTime> timestamp = checkedDateTime(map, kTimestamp);
    if (!timestamp)
        throw Error(QStringLiteral("The stored field \"%1\" is missing or not text.").arg(kTimestamp));
    transaction.timestamp = *timestamp;
    transaction.stripePaymentIntentId = stored::checkedText(map, kStripePaymentIntentId);
    transaction.staffName = stored::checkedText(map, kStaffName);
    transaction.staffId = stored::checkedText(map, kStaffId);
    return transaction;
}

// The percentage part uses the stored card total, while the fixed part counts the listed
// transactions, whatever their amount. feePercent is in percent, not a fraction: card sales of
// 10000 at 1.5 give 150, and three non-cash transactions at 20 each add 60, making 210.
qint64 PosSettlement::estimatedCardFeesPence(double feePercent, qint64 perTransactionPence) const
{
    const qint64 nonCash = std::count_if(transactions.begin(), transactions.end(),
        [](const PosTransaction& t) { return t.method != PosPaymentMethod::cash; });
    const qint64 percentage = pence::rounded(double(cardSalesPence) * feePercent / 100.0);
    return pence::add(percentage, pence::times(perTransactionPence, nonCash));
}

QVariantMap PosSettlement::toMap() const
{
    QVariantList sales;
    for (const PosTransaction& transaction : transactions)
        sales.append(transaction.toMap());
    // The transactions key is written even for a day without sales, as an empty list.
    QVariantMap map{{kDate, date}, {kCashSalesPence, cashSalesPence}, {kCardSalesPence, cardSalesPence},
        {kGiftCardSalesPence, giftCardSalesPence}, {kTipsPence, tipsPence}, {kTransactionCount, transactionCount},
        {kStripeFeesPence, stripeFeesPence}, {kNetCardPayoutPence, netCardPayoutPence},
        {kStatus, stored::enumName(status, kPosSettlementStatusNames)}, {kTransactions, sales}};
    stored::putDateTime(map, kExpectedPayoutDate, expectedPayoutDate);
    stored::putText(map, kStripePayoutId, stripePayoutId);
    stored::putText(map, kBankTransactionId, bankTransactionId);
    return map;
}

PosSettlement PosSettlement::fromMap(const QVariantMap& map)
{
    PosSettlement settlement;
    // The date is read in a block of its own because the second handler puts it in its message;
    // until it is known, an error can only be reported without a day.
    try {
        settlement.date = stored::requiredText(map, kDate);
    } catch (const Error& e) {
        throw Error(QStringLiteral("A till settlement cannot be read: %1").arg(e.message()));
    }
    try {
        settlement.cashSalesPence = wholeOrZero(map, kCashSalesPence);
        settlement.cardSalesPence = wholeOrZero(map, kCardSalesPence);
        settlement.giftCardSalesPence = wholeOrZero(map, kGiftCardSalesPence);
        settlement.tipsPence = wholeOrZero(map, kTipsPence);
        settlement.transactionCount = wholeOrZero(map, kTransactionCount);
        settlement.stripeFeesPence = wholeOrZero(map, kStripeFeesPence);
        settlement.netCardPayoutPence = wholeOrZero(map, kNetCardPayoutPence);
        settlement.expectedPayoutDate = checkedDateTime(map, kExpectedPayoutDate);
        settlement.stripePayoutId = stored::checkedText(map, kStripePayoutId);
        settlement.bankTransactionId = stored::checkedText(map, kBankTransactionId);
        // Without a stored status the field keeps its default, open; a status that is present must
        // match a known name.
        if (stored::checkedText(map, kStatus))
            settlement.status = requiredEnum<PosSettlementStatus>(map, kStatus, kPosSettlementStatusNames);
        const QVariant list = map.value(kTransactions);
        if (list.isValid() && !list.isNull()) {
            // The type is checked before converting because toList() on an unrelated type gives an
            // empty list without an error, which would make a damaged day look like one without
            // sales.
            if (list.typeId() != QMetaType::QVariantList)
                throw Error(QStringLiteral("The stored field \"%1\" is not a list.").arg(kTransactions));
            for (const QVariant& element : list.toList()) {
                if (element.typeId() != QMetaType::QVariantMap)
                    throw Error(QStringLiteral("A stored transaction is not a map."));
                // Appending in stored order keeps the sequence. An error thrown for one
                // transaction ends the whole read and passes through the handler below, which adds
                // the day, so no partly filled settlement is returned.
                settlement.transactions.append(PosTransaction::fromMap(element.toMap()));
            }
        }
    } catch (const Error& e) {
        throw Error(QStringLiteral("The till settlement of %1 cannot be read: %2").arg(settlement.date, e.message()));
    }
    return settlement;
}

} // namespace ravelin
