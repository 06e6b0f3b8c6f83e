#pragma once

#include "models/pos/paid_sale.h"
#include "models/pos/pos_payment.h"
#include "utils/vat_breakdown.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// The customer display document, one per till in the store collection "pos_live"
// (id = the till's device id): the till writes its live sale there, the paired
// display writes back the customer's e-mail and a print request. These records decode
// it on both sides; decoding fails (ravelin::Error) when a present key holds a value
// of another kind than its own, so a damaged document is never half shown.

enum class PosLiveStatus { idle, selling, payment, paid };
inline constexpr std::array<const char*, 4> kPosLiveStatusNames = {"idle", "selling", "payment", "paid"};

enum class PosPaymentStage { presentCard, processing, approved };
inline constexpr std::array<const char*, 3> kPosPaymentStageNames = {"present_card", "processing", "approved"};
QString posPaymentStageText(PosPaymentStage stage);

// A stored time as a local date-time: a timestamp as itself, an integer as that many
// milliseconds after the epoch, ISO text as its time; anything else is absent.
std::optional<QDateTime> readTimestamp(const QVariant& value);

// One cart line as the display shows it.
struct PosLiveItem {
    QString productTitle;
    QString variantTitle;
    double unitPrice = 0; // pounds
    qint64 quantity = 1;
    std::optional<QString> imageUrl;

    bool operator==(const PosLiveItem&) const = default;

    // unitPrice × 100 rounded half away from zero.
    qint64 unitPence() const;
    qint64 linePence() const;
    // The product title alone for a blank, "Default Title" or "Custom" variant, else
    // "product — variant" with the variant trimmed.
    QString displayTitle() const;

    static PosLiveItem fromMap(const QVariantMap& map);
};

// The receipt block of a completed sale: the figures every receipt document shows,
// taken from the paid sale. The display shows it and a print it asks for is made from
// it, so it carries the VAT as the sale worked it out; a block written before the VAT
// was kept has none, and its print shows no VAT rather than a figure made up here.
struct PosLiveReceipt {
    QString orderName;
    std::optional<QString> orderId;
    QString paymentMethodLabel;
    std::optional<QString> cardDisplay;
    qint64 salePence = 0; // charged less the tip
    qint64 tipPence = 0;
    qint64 totalPence = 0; // charged, tip included
    qint64 tenderedPence = 0;
    qint64 changePence = 0;
    qint64 giftCardPence = 0; // a gift card used as tender
    std::optional<VatBreakdown> vat;
    std::optional<QString> orderStatusUrl;
    bool thermal = false; // a printout for the display goes on the 80 mm roll, else A4

    bool operator==(const PosLiveReceipt&) const = default;

    // The paid sale's figures. No status page, roll or A4.
    static PosLiveReceipt of(const PaidSale& sale);
    // The value of the goods sold: the charge less the tip, with the gift card's part.
    qint64 saleValuePence() const { return salePence + giftCardPence; }

    // Every key, an absent value as null.
    QVariantMap toJson() const;
    static PosLiveReceipt fromMap(const QVariantMap& map);
};

// The display's request to print the receipt at the till.
struct PrintRequest {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kRequestedAt = QStringLiteral("requestedAt");
    static inline const QString kFulfilledAt = QStringLiteral("fulfilledAt");

    QString id;
    std::optional<QDateTime> fulfilledAt;

    bool operator==(const PrintRequest&) const = default;

    static PrintRequest fromMap(const QVariantMap& map);
};

// What the display takes as a customer's e-mail address: one "@" with text before it,
// no blanks, a dot after it, at most 254 characters. Any other text would reach the
// sale's order, which the store may refuse after the money was taken.
inline constexpr qsizetype kMostDisplayEmailLength = 254;
bool looksLikeDisplayEmail(const QString& text);

struct PosLiveSession {
    static constexpr qint64 kConnectedSeconds = 100;

    // The document's keys; the cart's own keys are its stored form's.
    static inline const QString kStatus = QStringLiteral("status");
    static inline const QString kCart = QStringLiteral("cart");
    static inline const QString kSubtotal = QStringLiteral("subtotalPence");
    static inline const QString kSaleTotal = QStringLiteral("saleTotalPence");
    static inline const QString kAmountDue = QStringLiteral("amountDuePence");
    static inline const QString kSessionId = QStringLiteral("sessionId");
    static inline const QString kTillName = QStringLiteral("tillName");
    static inline const QString kUpdatedAt = QStringLiteral("updatedAt");
    static inline const QString kDisplaySeenAt = QStringLiteral("displaySeenAt");
    static inline const QString kPaymentStage = QStringLiteral("paymentStage");
    static inline const QString kPaymentMethod = QStringLiteral("paymentMethod");
    static inline const QString kReceipt = QStringLiteral("receipt");
    static inline const QString kPrintRequest = QStringLiteral("printRequest");
    static inline const QString kCustomerEmail = QStringLiteral("customerEmail");

    PosLiveStatus status = PosLiveStatus::idle;
    QList<PosLiveItem> items;
    qint64 subtotalPence = 0;
    qint64 saleTotalPence = 0;
    qint64 amountDuePence = 0;
    bool hasReduction = false;
    std::optional<PosLiveReceipt> receipt;
    std::optional<QString> customerEmail; // written by the display
    std::optional<QString> customerName; // the cart's
    std::optional<QString> cartCustomerEmail; // the cart's
    std::optional<PosPaymentStage> paymentStage;
    std::optional<QString> paymentMethod;
    std::optional<PrintRequest> printRequest;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> displaySeenAt;
    // The till's sale session the document last showed; the display's writes belong to it.
    std::optional<QString> sessionId;

    bool operator==(const PosLiveSession&) const = default;

    // Longer than maxAgeSeconds since the till's last write; never without one.
    bool isStale(qint64 maxAgeSeconds, const QDateTime& now) const;
    // The display showed a sign of life at most 100 seconds ago.
    bool displayConnected(const QDateTime& now) const;

    static PosLiveSession fromMap(const QVariantMap& map);
};

} // namespace ravelin
