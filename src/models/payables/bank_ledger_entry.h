#pragma once

#include "models/bank_category.h"
#include "models/payables/category_selection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

struct BankTransaction;

// One real bank transaction, kept once however many statements hold it, in
// "bank_ledger" under its fingerprint id. Money in is positive, money out negative. A
// stored category name that names none reads as uncategorised. Reading fails
// (ravelin::Error) without its id, date, description, amount, statement or import time,
// or on a value of the wrong kind.
struct BankLedgerEntry {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kDate = QStringLiteral("date");
    static inline const QString kDescription = QStringLiteral("description");
    static inline const QString kAmount = QStringLiteral("amount");
    static inline const QString kReference = QStringLiteral("reference");
    static inline const QString kSourceStatementId = QStringLiteral("sourceStatementId");
    static inline const QString kCategoryId = QStringLiteral("categoryId");
    static inline const QString kCustomCategoryId = QStringLiteral("customCategoryId");
    static inline const QString kAutoAssigned = QStringLiteral("autoAssigned");
    static inline const QString kImportedAt = QStringLiteral("importedAt");
    static inline const QString kVatAmount = QStringLiteral("vatAmount");
    static inline const QString kVatExempt = QStringLiteral("vatExempt");
    static inline const QString kMatchedInvoiceId = QStringLiteral("matchedInvoiceId");
    static inline const QString kMatchedPosSettlementId = QStringLiteral("matchedPosSettlementId");
    static inline const QString kSuggestedSupplierId = QStringLiteral("suggestedSupplierId");
    static inline const QString kSuggestedPayeeId = QStringLiteral("suggestedPayeeId");
    static inline const QString kLinkedCreditCardId = QStringLiteral("linkedCreditCardId");

    QString id;
    QDateTime date;
    QString description;
    double amount = 0;
    std::optional<QString> reference;
    // The statement whose import last wrote this line.
    QString sourceStatementId;
    BankCategory categoryId = BankCategory::uncategorised;
    std::optional<QString> customCategoryId;
    // The category came from a rule rather than a person.
    bool autoAssigned = false;
    QDateTime importedAt;
    std::optional<double> vatAmount;
    bool vatExempt = false;
    // The invoice or expense receipt this line pays.
    std::optional<QString> matchedInvoiceId;
    // The till settlement day whose card payout this line is.
    std::optional<QString> matchedPosSettlementId;
    // A supplier, or an expense payee, that automatic linking proposed for the line.
    std::optional<QString> suggestedSupplierId;
    std::optional<QString> suggestedPayeeId;
    // The credit card this line repays.
    std::optional<QString> linkedCreditCardId;
    // The balance after this line, worked out when the ledger is listed with balances;
    // never stored.
    std::optional<double> runningBalance;

    bool operator==(const BankLedgerEntry&) const = default;

    // The custom category (as other) when the line has one, else its category.
    CategorySelection categorySelection() const;

    // Every stored field.
    QVariantMap toMap() const;
    // What an import writes, merged over a line stored before: the statement's facts,
    // the statement and the import time, and nothing a person or a link gave the line.
    QVariantMap toUpsertMap() const;
    // What an import writes of a line new to the ledger besides: its category, whether
    // a rule gave it, and its custom category when it has one.
    QVariantMap toCategoryMap() const;
    static BankLedgerEntry fromMap(const QVariantMap& map);

    // The ledger line of a statement line: its fingerprint id, the statement's facts but
    // the merchant, the given statement, the rules' selection (auto-assigned unless it is
    // none), imported now. `occurrence` is the line's count among the file's lines of the
    // same fingerprint (fingerprintOccurrences).
    static BankLedgerEntry fromTransaction(
        const BankTransaction& transaction, const QString& statementId, const CategorySelection& selection, int occurrence = 1);

    // The id of a transaction: the version-5 UUID (URL namespace) of
    // "yyyy-MM-dd|description|amount|balance": the day, the description trimmed and
    // lower-cased, the amount and the balance with exactly two decimals (the exact value
    // rounded half away from zero), no balance part without a balance. The k-th line of
    // one key in a file (k >= 2) adds "|k", so that two identical payments of a day in a
    // file without balances stay two lines, and the same file gives the same ids again.
    static QString fingerprintId(const QDateTime& date, const QString& description, double amount,
        std::optional<double> balance, int occurrence = 1);
    // Each line's count among the lines before it, itself included, of the same
    // fingerprint key: 1 for the first of its key.
    static QList<int> fingerprintOccurrences(const QList<BankTransaction>& transactions);
};

} // namespace ravelin
