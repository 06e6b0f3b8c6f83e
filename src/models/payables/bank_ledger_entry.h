#pragma once

#include "models/bank_category.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// One real bank transaction, kept once however many statements hold it. Money in is
// positive, money out negative. A stored category name that names none reads as
// uncategorised.
struct BankLedgerEntry {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kDate = QStringLiteral("date");
    static inline const QString kDescription = QStringLiteral("description");
    static inline const QString kAmount = QStringLiteral("amount");
    static inline const QString kReference = QStringLiteral("reference");
    static inline const QString kSourceStatementId = QStringLiteral("sourceStatementId");
    static inline const QString kCategoryId = QStringLiteral("categoryId");
    static inline const QString kMatchedInvoiceId = QStringLiteral("matchedInvoiceId");
    static inline const QString kSuggestedSupplierId = QStringLiteral("suggestedSupplierId");
    static inline const QString kSuggestedPayeeId = QStringLiteral("suggestedPayeeId");

    QString id;
    QDateTime date;
    QString description;
    double amount = 0;
    std::optional<QString> reference;
    QString sourceStatementId;
    BankCategory categoryId = BankCategory::uncategorised;
    // The invoice or expense receipt this line pays.
    std::optional<QString> matchedInvoiceId;
    // A supplier, or an expense payee, that automatic linking proposed for the line.
    std::optional<QString> suggestedSupplierId;
    std::optional<QString> suggestedPayeeId;
    // The balance after this line, worked out when the ledger is listed with balances;
    // never stored.
    std::optional<double> runningBalance;

    bool operator==(const BankLedgerEntry&) const = default;

    QVariantMap toMap() const;
    static BankLedgerEntry fromMap(const QVariantMap& map);
};

} // namespace ravelin
