/*
 * Converts between a stored column mapping and the sheet's choices, and compares the account named
 * in a statement's first data row with the configured one. startingColumns supplies the first
 * choices; forReading and toRemember turn them back into mappings, the second built from the
 * first. The detected functions read the cell that the check functions then take.
 */
#include "utils/payables/statement_columns.h"

#include "utils/payables/bank_csv_parser.h"

namespace ravelin {

namespace {

std::optional<QString> columnOf(const QString& header)
{
    return header.isEmpty() ? std::nullopt : std::optional(header);
}

std::optional<QString> firstRowCell(
    const QStringList& headers, const QList<QStringList>& rows, const std::optional<QString>& column)
{
    if (!column || rows.isEmpty())
        return std::nullopt;
    // The header must match exactly, letter case included, and the first of two equal headers
    // wins.
    const qsizetype at = headers.indexOf(*column);
    // A row can be shorter than the header row, so the place is checked against the row itself.
    if (at < 0 || at >= rows.first().size())
        return std::nullopt;
    return rows.first().at(at).trimmed();
}

QString withoutBlanks(QString text, bool hyphens)
{
    text.removeIf([hyphens](QChar c) { return c.isSpace() || (hyphens && c == u'-'); });
    return text;
}

std::optional<QString> configured(const std::optional<QString>& value)
{
    // Trimming only decides whether anything is set; the value goes back with its blanks, as
    // typed.
    return value && !value->trimmed().isEmpty() ? value : std::nullopt;
}

} // namespace

StatementColumns StatementColumns::of(const CsvColumnMapping& mapping)
{
    // The values are matched to the fields by position, so this list must follow the order in
    // which StatementColumns declares them.
    return {columnOf(mapping.dateColumn), columnOf(mapping.descriptionColumn), mapping.amountColumn, mapping.debitColumn,
        mapping.creditColumn, mapping.balanceColumn, mapping.referenceColumn, mapping.sortCodeColumn,
        mapping.accountNumberColumn, mapping.useSeparateDebCred};
}

bool StatementColumns::complete() const
{
    if (!date || !description)
        return false;
    // In separate mode a chosen amount column does not count, and one of debit and credit is
    // enough.
    return separateDebitCredit ? (debit || credit) : amount.has_value();
}

CsvColumnMapping StatementColumns::forReading() const
{
    return {date.value_or(QString()), description.value_or(QString()), separateDebitCredit, amount, debit, credit,
        balance, reference, sortCode, accountNumber, std::nullopt};
}

CsvColumnMapping StatementColumns::toRemember() const
{
    CsvColumnMapping mapping = forReading();
    // The sheet can hold choices for both modes at once; dropping the unused mode's columns keeps
    // them from returning with the saved mapping.
    if (separateDebitCredit)
        mapping.amountColumn.reset();
    else {
        mapping.debitColumn.reset();
        mapping.creditColumn.reset();
    }
    return mapping;
}

StatementColumns startingColumns(const std::optional<CsvColumnMapping>& saved, const QStringList& headers)
{
    // Only these two columns are checked, so a saved mapping is still taken when, say, its balance
    // column is not in this file.
    if (saved && headers.contains(saved->dateColumn) && headers.contains(saved->descriptionColumn))
        return StatementColumns::of(*saved);
    return StatementColumns::of(autoDetectColumns(headers));
}

std::optional<QString> detectedSortCode(
    const QStringList& headers, const QList<QStringList>& rows, const std::optional<QString>& column)
{
    std::optional<QString> cell = firstRowCell(headers, rows, column);
    // The cell is already trimmed, so an apostrophe can only be at its start: '12-34-56 becomes
    // 12-34-56, which sortCodeCheck compares as 123456.
    if (cell && cell->startsWith(u'\''))
        cell->remove(0, 1);
    return cell;
}

std::optional<QString> detectedAccountNumber(
    const QStringList& headers, const QList<QStringList>& rows, const std::optional<QString>& column)
{
    return firstRowCell(headers, rows, column);
}

AccountCheck sortCodeCheck(const std::optional<QString>& detected, const BankAccountConfig& config)
{
    const std::optional<QString> set = configured(config.sortCode);
    // A missing value on either side gives no match, so matches being false does not by itself
    // mean that two accounts differ.
    const bool matches = set && detected && withoutBlanks(*detected, true) == config.sortCodeNormalised();
    return {detected, set, matches};
}

AccountCheck accountNumberCheck(const std::optional<QString>& detected, const BankAccountConfig& config)
{
    const std::optional<QString> set = configured(config.accountNumber);
    const bool matches = set && detected && *detected == config.accountNumberNormalised();
    return {detected, set, matches};
}

} // namespace ravelin
