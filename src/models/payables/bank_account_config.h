#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// Which CSV column holds what, each named by its header text exactly as the file's
// header row writes it. Shared by the bank and card statement imports. Reading fails
// (ravelin::Error) without the date and description columns, or on a column that is
// not text.
struct CsvColumnMapping {
    static inline const QString kDateColumn = QStringLiteral("dateColumn");
    static inline const QString kDescriptionColumn = QStringLiteral("descriptionColumn");
    static inline const QString kUseSeparateDebCred = QStringLiteral("useSeparateDebCred");
    static inline const QString kAmountColumn = QStringLiteral("amountColumn");
    static inline const QString kDebitColumn = QStringLiteral("debitColumn");
    static inline const QString kCreditColumn = QStringLiteral("creditColumn");
    static inline const QString kBalanceColumn = QStringLiteral("balanceColumn");
    static inline const QString kReferenceColumn = QStringLiteral("referenceColumn");
    static inline const QString kSortCodeColumn = QStringLiteral("sortCodeColumn");
    static inline const QString kAccountNumberColumn = QStringLiteral("accountNumberColumn");
    static inline const QString kMerchantNameColumn = QStringLiteral("merchantNameColumn");

    QString dateColumn;
    QString descriptionColumn;
    bool useSeparateDebCred = false;
    std::optional<QString> amountColumn;
    std::optional<QString> debitColumn;
    std::optional<QString> creditColumn;
    std::optional<QString> balanceColumn;
    std::optional<QString> referenceColumn;
    std::optional<QString> sortCodeColumn;
    std::optional<QString> accountNumberColumn;
    std::optional<QString> merchantNameColumn;

    bool operator==(const CsvColumnMapping&) const = default;

    QVariantMap toMap() const;
    static CsvColumnMapping fromMap(const QVariantMap& map);
};

// The shop's bank account settings, the document "config/bank_account". Without a
// stored document every field is absent but the empty invoice mapping and an April
// start. Reading fails (ravelin::Error) on a value of the wrong kind: a column or an
// invoice mapping header that is not text, money that is not a number, a date that is
// not ISO-8601 text, a start month that is not a whole number.
struct BankAccountConfig {
    static constexpr int kDefaultFiscalYearStartMonth = 4;
    static inline const QString kSortCode = QStringLiteral("sortCode");
    static inline const QString kAccountNumber = QStringLiteral("accountNumber");
    static inline const QString kBankName = QStringLiteral("bankName");
    static inline const QString kSavedMapping = QStringLiteral("savedMapping");
    static inline const QString kInvoiceCsvMapping = QStringLiteral("invoiceCsvMapping");
    static inline const QString kFiscalYearStartMonth = QStringLiteral("fiscalYearStartMonth");
    static inline const QString kOpeningBalance = QStringLiteral("openingBalance");
    static inline const QString kAccountFromDate = QStringLiteral("accountFromDate");
    static inline const QString kRetainedEarningsOpeningBalance = QStringLiteral("retainedEarningsOpeningBalance");
    static inline const QString kOverdraftLimit = QStringLiteral("overdraftLimit");

    std::optional<QString> sortCode;
    std::optional<QString> accountNumber;
    std::optional<QString> bankName;
    std::optional<CsvColumnMapping> savedMapping;
    QMap<QString, QString> invoiceCsvMapping;
    int fiscalYearStartMonth = kDefaultFiscalYearStartMonth;
    std::optional<double> openingBalance;
    std::optional<QDateTime> accountFromDate;
    std::optional<double> retainedEarningsOpeningBalance;
    std::optional<double> overdraftLimit;

    bool operator==(const BankAccountConfig&) const = default;

    // The first day the bank account is followed from: accountFromDate when set, else
    // the first day of the financial year that today falls in (the start month of this
    // calendar year, or of the last one before that month), at local midnight.
    QDateTime effectiveAccountFromDate(const QDate& today) const;
    // The sort code without hyphens and white space; none without a sort code.
    std::optional<QString> sortCodeNormalised() const;
    // The account number without white space; none without one.
    std::optional<QString> accountNumberNormalised() const;
    // Copies with the statement mapping, or the historic invoice import's, replaced.
    BankAccountConfig withMapping(CsvColumnMapping mapping) const;
    BankAccountConfig withInvoiceMapping(QMap<QString, QString> mapping) const;

    QVariantMap toMap() const;
    static BankAccountConfig fromMap(const QVariantMap& map);
};

} // namespace ravelin
