#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// How an invoice was paid, offered in this order.
enum class PaymentMethod { bacs, card, cheque, other };
inline constexpr std::array<const char*, 4> kPaymentMethodNames = {"bacs", "card", "cheque", "other"};

// One payment made against an invoice, stored in the invoice's "payments". A payment
// recorded from a matched ledger line has the id "bankauto_" or "ccauto_" + the line's
// id; one of a bulk payment or of the payment dialog a name made from its invoice and the
// payments it was worked out from (idWorkedOutFrom); any other a random one.
struct InvoicePayment {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kAmount = QStringLiteral("amount");
    static inline const QString kPaymentDate = QStringLiteral("paymentDate");
    static inline const QString kMethod = QStringLiteral("method");
    static inline const QString kReference = QStringLiteral("reference");
    static inline const QString kBankTransactionId = QStringLiteral("bankTransactionId");
    static inline const QString kCcTransactionId = QStringLiteral("ccTransactionId");

    QString id;
    // Pounds paid.
    double amount = 0;
    QDateTime paymentDate;
    std::optional<PaymentMethod> method;
    std::optional<QString> reference;
    // The bank ledger line, or the card ledger line, the payment is matched to.
    std::optional<QString> bankTransactionId;
    std::optional<QString> ccTransactionId;

    // What a new payment is made of.
    struct New {
        double amount = 0;
        QDateTime paymentDate;
        std::optional<QString> bankTransactionId = std::nullopt;
        std::optional<QString> ccTransactionId = std::nullopt;
        std::optional<PaymentMethod> method = std::nullopt;
        std::optional<QString> reference = std::nullopt;
    };
    // A new payment with a fresh random id.
    static InvoicePayment create(New values);
    // The id of a payment worked out from the invoice's stored payments given (its
    // balance, or an amount typed against them): the same on every device that read the
    // same payments, so that of two made from them at once, created only where none of
    // that id is stored, one is refused.
    static QString idWorkedOutFrom(const QString& invoiceId, const QList<InvoicePayment>& made);

    // An edit of a payment: each value given replaces its field; clearReference removes
    // the reference and wins over one given. The id and the ledger links never change.
    struct Changes {
        std::optional<double> amount = std::nullopt;
        std::optional<QDateTime> paymentDate = std::nullopt;
        std::optional<PaymentMethod> method = std::nullopt;
        std::optional<QString> reference = std::nullopt;
        bool clearReference = false;
    };
    InvoicePayment copyWith(const Changes& changes) const;

    bool operator==(const InvoicePayment&) const = default;

    QVariantMap toMap() const;
    // Fails (ravelin::Error) without its id, amount or a readable payment date.
    static InvoicePayment fromMap(const QVariantMap& map);
};

} // namespace ravelin
