#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// Which CSV column holds what, each named by its header text.
struct CsvColumnMapping {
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

// The shop's bank account settings, one document written whole. Without a stored
// document every field is absent but the empty invoice mapping and an April start.
struct BankAccountConfig {
    static constexpr int kDefaultFiscalYearStartMonth = 4;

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

    QVariantMap toMap() const;
    static BankAccountConfig fromMap(const QVariantMap& map);
};

} // namespace ravelin
