#pragma once

#include "models/pos/paid_sale.h"
#include "models/pos/pos_payment.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class PosSettlementStatus { open, closed, reconciled };
inline constexpr std::array<const char*, 3> kPosSettlementStatusNames = {"open", "closed", "reconciled"};

// What a paid sale adds to the day's settlement: its order, method, what the method
// took for the goods, the tip and the gift-card tender.
struct SettlementLine {
    QString orderName;
    PosPaymentMethod method = PosPaymentMethod::cash;
    qint64 salePence = 0; // charged less the tip
    qint64 tipPence = 0;
    qint64 giftCardPence = 0;

    bool operator==(const SettlementLine&) const = default;

    static SettlementLine of(const PaidSale& sale)
    {
        return {sale.orderName, sale.method, sale.chargedForGoodsPence(), sale.tipPence, sale.giftCardTenderPence};
    }
};

// One till sale inside a day's settlement. Read strictly: a missing or unreadable
// required field fails the read (ravelin::Error).
struct PosTransaction {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kShopifyOrderName = QStringLiteral("shopifyOrderName");
    static inline const QString kMethod = QStringLiteral("method");
    static inline const QString kSalePence = QStringLiteral("salePence");
    static inline const QString kTipPence = QStringLiteral("tipPence");
    static inline const QString kTimestamp = QStringLiteral("timestamp");
    static inline const QString kStripePaymentIntentId = QStringLiteral("stripePaymentIntentId");
    static inline const QString kStaffName = QStringLiteral("staffName");
    static inline const QString kStaffId = QStringLiteral("staffId");

    QString id; // the day + "_" + the epoch milliseconds when recorded
    QString shopifyOrderName;
    PosPaymentMethod method = PosPaymentMethod::cash;
    qint64 salePence = 0; // charged less the tip, the gift-card part not included
    qint64 tipPence = 0;
    QDateTime timestamp;
    std::optional<QString> stripePaymentIntentId;
    std::optional<QString> staffName;
    std::optional<QString> staffId;

    bool operator==(const PosTransaction&) const = default;

    QVariantMap toMap() const;
    static PosTransaction fromMap(const QVariantMap& map);
};

// One calendar day of till takings, the document "posSettlements/<date>". Amounts are
// whole pence. Read strictly: a missing date, an unknown status or method, a total
// that is not a whole number or a date-time that does not parse fails the read with a
// message naming the day.
struct PosSettlement {
    static inline const QString kDate = QStringLiteral("date");
    static inline const QString kCashSalesPence = QStringLiteral("cashSalesPence");
    static inline const QString kCardSalesPence = QStringLiteral("cardSalesPence");
    static inline const QString kGiftCardSalesPence = QStringLiteral("giftCardSalesPence");
    static inline const QString kTipsPence = QStringLiteral("tipsPence");
    static inline const QString kTransactionCount = QStringLiteral("transactionCount");
    static inline const QString kStripeFeesPence = QStringLiteral("stripeFeesPence");
    static inline const QString kNetCardPayoutPence = QStringLiteral("netCardPayoutPence");
    static inline const QString kExpectedPayoutDate = QStringLiteral("expectedPayoutDate");
    static inline const QString kStripePayoutId = QStringLiteral("stripePayoutId");
    static inline const QString kBankTransactionId = QStringLiteral("bankTransactionId");
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kTransactions = QStringLiteral("transactions");

    QString date; // "yyyy-MM-dd", also the document id
    qint64 cashSalesPence = 0;
    qint64 cardSalesPence = 0;
    qint64 giftCardSalesPence = 0;
    qint64 tipsPence = 0;
    qint64 transactionCount = 0;
    qint64 stripeFeesPence = 0;
    qint64 netCardPayoutPence = 0; // may be negative
    std::optional<QDateTime> expectedPayoutDate;
    std::optional<QString> stripePayoutId;
    std::optional<QString> bankTransactionId;
    PosSettlementStatus status = PosSettlementStatus::open;
    QList<PosTransaction> transactions; // in the order the store received them

    bool operator==(const PosSettlement&) const = default;

    // The estimated card fees of the day: the card sales at the percentage, rounded
    // half away from zero, plus the fixed fee for every transaction not paid in cash.
    qint64 estimatedCardFeesPence(double feePercent, qint64 perTransactionPence) const;

    QVariantMap toMap() const;
    static PosSettlement fromMap(const QVariantMap& map);
};

} // namespace ravelin
