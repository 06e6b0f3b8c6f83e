#pragma once

#include "models/bank_category.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// One credit-card transaction of the card ledger ("cc_ledger", under its id): a charge
// positive, a refund or a payment zero or below, in pounds. A stored category name that
// names none reads as uncategorised. The running balance is worked out for a card's
// lines when its balances are known; never stored.
struct CreditCardLedgerEntry {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kCardId = QStringLiteral("cardId");
    static inline const QString kDate = QStringLiteral("date");
    static inline const QString kDescription = QStringLiteral("description");
    static inline const QString kAmount = QStringLiteral("amount");
    static inline const QString kReference = QStringLiteral("reference");
    static inline const QString kMerchantName = QStringLiteral("merchantName");
    static inline const QString kCategoryId = QStringLiteral("categoryId");
    static inline const QString kMatchedInvoiceId = QStringLiteral("matchedInvoiceId");
    static inline const QString kCustomCategoryId = QStringLiteral("customCategoryId");
    static inline const QString kAutoAssigned = QStringLiteral("autoAssigned");
    static inline const QString kVatAmount = QStringLiteral("vatAmount");
    static inline const QString kVatExempt = QStringLiteral("vatExempt");

    QString id;
    QString cardId;
    QDateTime date;
    QString description;
    std::optional<QString> merchantName;
    BankCategory categoryId = BankCategory::uncategorised;
    std::optional<QString> customCategoryId;
    // The category came from a rule rather than a person.
    bool autoAssigned = false;
    std::optional<double> vatAmount;
    bool vatExempt = false;
    double amount = 0;
    std::optional<QString> reference;
    // The invoice or expense receipt this line pays.
    std::optional<QString> matchedInvoiceId;
    std::optional<double> runningBalance;

    bool operator==(const CreditCardLedgerEntry&) const = default;

    QVariantMap toMap() const;
    static CreditCardLedgerEntry fromMap(const QVariantMap& map);
};

} // namespace ravelin
