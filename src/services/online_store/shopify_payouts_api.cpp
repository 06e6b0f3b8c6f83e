/*
 * Reads the store's payouts, and the transactions behind one payout, from the REST API. Both
 * methods ask for a single page of kPayoutPageSize entries, pass the answer through entriesOf,
 * which checks its shape, and turn each entry into a model object in the order received. A
 * malformed list fails the whole read instead of giving a shorter result.
 */
#include "services/online_store/shopify_payouts_api.h"

#include "platform/error.h"
#include "services/online_store/shopify_client.h"

#include <QJsonArray>

namespace ravelin {

namespace {

// The entries of a list in a REST answer: none when the key is absent; a list that is
// not one, or an entry that is not an object, fails the read.
QList<QJsonObject> entriesOf(const QJsonObject& answer, QLatin1String key, const QString& what)
{
    const QJsonValue list = answer.value(key);
    // An explicit null counts as an absent key: both give an empty list.
    if (list.isUndefined() || list.isNull())
        return {};
    if (!list.isArray())
        throw Error(QStringLiteral("Cannot read the %1: the store's answer has no list of them").arg(what));
    QList<QJsonObject> entries;
    for (const QJsonValue& entry : list.toArray()) {
        if (!entry.isObject())
            throw Error(QStringLiteral("Cannot read the %1: an entry of the store's list is not an object").arg(what));
        entries.append(entry.toObject());
    }
    return entries;
}

} // namespace

QCoro::Task<QList<ShopifyPayout>> ShopifyPayoutsApi::fetchPayouts()
{
    QList<QPair<QString, QString>> query{{QStringLiteral("limit"), QString::number(kPayoutPageSize)}};
    const QJsonObject answer = co_await client_->restGet(QStringLiteral("/shopify_payments/payouts.json"), std::move(query));
    QList<ShopifyPayout> payouts;
    for (const QJsonObject& entry : entriesOf(answer, QLatin1String("payouts"), QStringLiteral("payouts")))
        payouts.append(ShopifyPayout::fromJson(entry));
    co_return payouts;
}

QCoro::Task<QList<ShopifyPayoutTransaction>> ShopifyPayoutsApi::fetchPayoutTransactions(QString payoutId)
{
    QList<QPair<QString, QString>> query{
        {QStringLiteral("payout_id"), payoutId}, {QStringLiteral("limit"), QString::number(kPayoutPageSize)}};
    const QJsonObject answer =
        co_await client_->restGet(QStringLiteral("/shopify_payments/balance/transactions.json"), std::move(query));
    QList<ShopifyPayoutTransaction> transactions;
    // The payout's id goes into the description, so that an error names the payout whose
    // transactions could not be read.
    for (const QJsonObject& entry :
        entriesOf(answer, QLatin1String("transactions"), QStringLiteral("transactions of payout ") + payoutId)) {
        const ShopifyPayoutTransaction transaction = ShopifyPayoutTransaction::fromJson(entry);
        // Other transaction types are dropped here, after the page limit has applied: a page of
        // 250 with 30 of other types gives 220, which does not mean that the payout has no more.
        if (transaction.type == PayoutTransactionType::charge || transaction.type == PayoutTransactionType::refund)
            transactions.append(transaction);
    }
    co_return transactions;
}

} // namespace ravelin
