#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace ravelin {

enum class PayoutStatus { scheduled, pending, inTransit, paid, failed, unknown };

// One card-payments payout to the shop's bank, in pounds.
struct ShopifyPayout {
    QString id;
    QDateTime date;
    // The summary's gross charges less its gross refunds.
    double netSales = 0;
    double refunds = 0;
    // The size of the summary's charge fees plus refund fees.
    double fees = 0;
    PayoutStatus status = PayoutStatus::unknown;

    bool operator==(const ShopifyPayout&) const = default;

    // Reads an entry of the store's `payouts` list. Amounts that are missing or
    // unreadable count as 0 and an unknown status is `unknown`, but an entry without a
    // readable `date` fails: a payout cannot be placed without its day.
    static ShopifyPayout fromJson(const QJsonObject& entry);
    static PayoutStatus statusFromText(const QString& text);
};

enum class PayoutTransactionType { charge, refund, adjustment, payout, payoutFailure, reservedFunds, unknown };

// One balance transaction of a payout, in pounds.
struct ShopifyPayoutTransaction {
    PayoutTransactionType type = PayoutTransactionType::unknown;
    // The payment method ("visa", "shop_pay", …); empty when the store gives none.
    QString sourceType;
    double amount = 0;
    double fee = 0;

    bool operator==(const ShopifyPayoutTransaction&) const = default;

    // Reads an entry of the store's `transactions` list; missing or unreadable values
    // give their defaults.
    static ShopifyPayoutTransaction fromJson(const QJsonObject& entry);
    static PayoutTransactionType typeFromText(const QString& text);
    // The name a payment method key is shown under; an unlisted key is shown as it is.
    static QString displayNameFor(const QString& method);
};

// The totals of the transactions of one payment method key.
struct MethodStats {
    // The transaction's source type, or "unknown" when it has none.
    QString method;
    // Sizes of the charges' amounts.
    double sales = 0;
    // Sizes of the other transactions' amounts.
    double refunds = 0;
    // Sizes of all fees.
    double fees = 0;
    int count = 0;

    bool operator==(const MethodStats&) const = default;

    QString displayName() const { return ShopifyPayoutTransaction::displayNameFor(method); }
    // Fees over net sales; 0 when refunds reach the sales.
    double effectiveFeeRate() const;

    // One entry per key, largest sales first (equal sales keep the order the keys
    // were first met in).
    static QList<MethodStats> of(const QList<ShopifyPayoutTransaction>& transactions);
};

} // namespace ravelin
