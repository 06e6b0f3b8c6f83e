#pragma once

#include "models/payables/bank_account_config.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The columns a user chooses for a CSV statement on the import sheet, and the check of
// the account the file names against the configured one.
namespace ravelin {

// One header text per field, or none; money in and out in one amount column, or in
// separate debit and credit columns.
struct StatementColumns {
    std::optional<QString> date;
    std::optional<QString> description;
    std::optional<QString> amount;
    std::optional<QString> debit;
    std::optional<QString> credit;
    std::optional<QString> balance;
    std::optional<QString> reference;
    std::optional<QString> sortCode;
    std::optional<QString> accountNumber;
    bool separateDebitCredit = false;

    bool operator==(const StatementColumns&) const = default;

    // A mapping's columns, its merchant-name column aside; an empty date or description
    // column is none.
    static StatementColumns of(const CsvColumnMapping& mapping);
    // A date and a description, and an amount, or in separate mode a debit or a credit.
    bool complete() const;
    // Every column chosen, the amount, debit and credit whatever the mode, for reading.
    CsvColumnMapping forReading() const;
    // The mapping to remember: the amount column only in single mode, the debit and
    // credit only in separate mode, no merchant name.
    CsvColumnMapping toRemember() const;
};

// The saved mapping when both its date and its description column are headers of the
// file (written exactly so), else the mapping guessed from the headers.
StatementColumns startingColumns(const std::optional<CsvColumnMapping>& saved, const QStringList& headers);

// The first data row's cell under the first header of that text, trimmed (and for a sort
// code without one leading apostrophe); none without the column, a row or such a cell.
std::optional<QString> detectedSortCode(
    const QStringList& headers, const QList<QStringList>& rows, const std::optional<QString>& column);
std::optional<QString> detectedAccountNumber(
    const QStringList& headers, const QList<QStringList>& rows, const std::optional<QString>& column);

// What the file says set against the settings: the configured value as typed.
struct AccountCheck {
    std::optional<QString> detected;
    std::optional<QString> configured;
    bool matches = false;

    bool operator==(const AccountCheck&) const = default;
};
// The sort codes match with every "-" and blank left out of both; the account numbers
// match with blanks left out of the configured one only.
AccountCheck sortCodeCheck(const std::optional<QString>& detected, const BankAccountConfig& config);
AccountCheck accountNumberCheck(const std::optional<QString>& detected, const BankAccountConfig& config);

} // namespace ravelin
