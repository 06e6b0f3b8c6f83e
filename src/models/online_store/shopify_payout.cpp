/*
 * Reads payouts and their balance transactions from JSON and totals transactions by payment
 * method. Amounts pass through amountAt, which turns whatever it cannot use into 0, and statuses
 * and types come from fixed tables that fall back to unknown, so only a payout's date can make a
 * read fail. MethodStats::of then takes transactions already read and works with the sizes of
 * their amounts and fees, ignoring signs.
 */
#include "models/online_store/shopify_payout.h"

#include "platform/error.h"

#include <QHash>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ravelin {

namespace {

// An amount as the store writes it, a number or a decimal text; missing, unreadable or
// not finite counts as 0.
double amountAt(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    double amount = 0;
    if (value.isDouble()) {
        amount = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        amount = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    }
    // Needed for texts as well as numbers, since "inf" and "nan" parse successfully and would
    // otherwise spread through the totals.
    return std::isfinite(amount) ? amount : 0;
}

// A payout's date: a date alone is local midnight, a date-time keeps its offset.
std::optional<QDateTime> dateFrom(const QString& text)
{
    // The date reader alone would also take the date part of a date-time.
    const QDate day = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    // Ten characters is the length of a date alone in ISO form. Local midnight keeps the payout on
    // its written day when shown in local time.
    if (day.isValid())
        return QDateTime(day, QTime(0, 0));
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (moment.isValid())
        return moment;
    return std::nullopt;
}

} // namespace

ShopifyPayout ShopifyPayout::fromJson(const QJsonObject& entry)
{
    ShopifyPayout payout;
    // Going through a variant accepts an id written as a number or as text; toString on the JSON
    // value would give an empty text for a number. It is read first because the date errors quote
    // it.
    payout.id = entry.value(QLatin1String("id")).toVariant().toString();
    const QJsonValue date = entry.value(QLatin1String("date"));
    if (!date.isString())
        throw Error(QStringLiteral("Cannot read payout %1: it has no date").arg(payout.id));
    const std::optional<QDateTime> when = dateFrom(date.toString());
    if (!when)
        throw Error(QStringLiteral("Cannot read payout %1: its date \"%2\" is not a date").arg(payout.id, date.toString()));
    payout.date = *when;
    // A missing summary becomes an empty object, so the amounts read from it are 0 and the payout
    // is still returned.
    const QJsonObject summary = entry.value(QLatin1String("summary")).toObject();
    const double charges = amountAt(summary, QLatin1String("charges_gross_amount"));
    const double refunds = amountAt(summary, QLatin1String("refunds_gross_amount"));
    // Charges of 200 and refunds of 30 give net sales of 170.
    payout.netSales = charges - refunds;
    payout.refunds = refunds;
    // The size is taken after adding, so fees of opposite sign offset each other: 5 and -1 give 4,
    // not 6.
    payout.fees = std::abs(amountAt(summary, QLatin1String("charges_fee_amount")) +
                           amountAt(summary, QLatin1String("refunds_fee_amount")));
    payout.status = statusFromText(entry.value(QLatin1String("status")).toString());
    return payout;
}

PayoutStatus ShopifyPayout::statusFromText(const QString& text)
{
    // Built once, on the first call. Matching is exact and case-sensitive, so "Paid" would be
    // unknown.
    static const QHash<QString, PayoutStatus> statuses{{QStringLiteral("paid"), PayoutStatus::paid},
        {QStringLiteral("in_transit"), PayoutStatus::inTransit}, {QStringLiteral("pending"), PayoutStatus::pending},
        {QStringLiteral("scheduled"), PayoutStatus::scheduled}, {QStringLiteral("failed"), PayoutStatus::failed}};
    return statuses.value(text, PayoutStatus::unknown);
}

ShopifyPayoutTransaction ShopifyPayoutTransaction::fromJson(const QJsonObject& entry)
{
    ShopifyPayoutTransaction transaction;
    transaction.type = typeFromText(entry.value(QLatin1String("type")).toString());
    transaction.sourceType = entry.value(QLatin1String("source_type")).toString();
    transaction.amount = amountAt(entry, QLatin1String("amount"));
    transaction.fee = amountAt(entry, QLatin1String("fee"));
    return transaction;
}

PayoutTransactionType ShopifyPayoutTransaction::typeFromText(const QString& text)
{
    // Holding funds back and releasing them share one type, so the type alone does not tell them
    // apart.
    static const QHash<QString, PayoutTransactionType> types{{QStringLiteral("charge"), PayoutTransactionType::charge},
        {QStringLiteral("refund"), PayoutTransactionType::refund}, {QStringLiteral("payout"), PayoutTransactionType::payout},
        {QStringLiteral("adjustment"), PayoutTransactionType::adjustment},
        {QStringLiteral("payout_failure"), PayoutTransactionType::payoutFailure},
        {QStringLiteral("reserved_funds"), PayoutTransactionType::reservedFunds},
        {QStringLiteral("release_reserved_funds"), PayoutTransactionType::reservedFunds}};
    return types.value(text, PayoutTransactionType::unknown);
}

QString ShopifyPayoutTransaction::displayNameFor(const QString& method)
{
    static const QHash<QString, QString> names{{QStringLiteral("visa"), QStringLiteral("Visa")},
        {QStringLiteral("master"), QStringLiteral("Mastercard")},
        {QStringLiteral("american_express"), QStringLiteral("Amex")},
        {QStringLiteral("maestro"), QStringLiteral("Maestro / Debit")},
        {QStringLiteral("discover"), QStringLiteral("Discover")}, {QStringLiteral("jcb"), QStringLiteral("JCB")},
        {QStringLiteral("shop_pay"), QStringLiteral("Shop Pay")}, {QStringLiteral("shopify_pay"), QStringLiteral("Shop Pay")},
        {QStringLiteral("paypal"), QStringLiteral("PayPal")}, {QStringLiteral("apple_pay"), QStringLiteral("Apple Pay")},
        {QStringLiteral("google_pay"), QStringLiteral("Google Pay")}, {QString(), QStringLiteral("Unknown")}};
    // Only the look-up is lower-cased; a method that is not listed comes back with its own
    // spelling.
    const auto found = names.constFind(method.toLower());
    return found == names.cend() ? method : *found;
}

double MethodStats::effectiveFeeRate() const
{
    const double net = sales - refunds;
    // The test prevents division by zero and negative rates. Sales of 100, refunds of 20 and fees
    // of 2 give 2 / 80 = 0.025.
    return net > 0 ? fees / net : 0;
}

QList<MethodStats> MethodStats::of(const QList<ShopifyPayoutTransaction>& transactions)
{
    QList<MethodStats> stats;
    // Holds indexes and not references, because appending to stats can move its entries.
    QHash<QString, qsizetype> positions;
    for (const ShopifyPayoutTransaction& transaction : transactions) {
        const QString key = transaction.sourceType.isEmpty() ? QStringLiteral("unknown") : transaction.sourceType;
        auto position = positions.constFind(key);
        if (position == positions.cend()) {
            // The size is read before the append, so it is the index the new entry is about to
            // take.
            position = positions.insert(key, stats.size());
            stats.append(MethodStats{key});
        }
        MethodStats& entry = stats[*position];
        entry.count += 1;
        // Signs are dropped, and everything that is not a charge, payouts and adjustments
        // included, goes into refunds. A charge of 50 with fee 1 and a refund of -10 with no fee
        // give sales 50, refunds 10, fees 1 and count 2.
        entry.fees += std::abs(transaction.fee);
        (transaction.type == PayoutTransactionType::charge ? entry.sales : entry.refunds) += std::abs(transaction.amount);
    }
    // Sorting has to wait until the loop is done, because it moves entries away from the indexes
    // kept in positions.
    std::stable_sort(stats.begin(), stats.end(), [](const MethodStats& a, const MethodStats& b) { return a.sales > b.sales; });
    return stats;
}

} // namespace ravelin
