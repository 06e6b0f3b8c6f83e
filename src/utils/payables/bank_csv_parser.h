#pragma once

#include "models/payables/bank_account_config.h"
#include "models/payables/bank_statement.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Reading bank statement files: guessing which CSV column holds what, reading CSV rows
// with a column mapping, reading the date texts bank exports use, and reading OFX and
// QFX files. Nothing here fails on what it is given: a row or block that cannot be read
// is left out, and named among the skipped lines for the import to show.
namespace ravelin {

// A row or block left out, and why ("the date "31/02/2024" cannot be read").
struct SkippedStatementLine {
    // CSV: the data row's number counting the header row as 1, so the first data row is
    // 2 (its line in a file without blank or multi-line rows). OFX: the line of the file
    // where the block begins.
    int line = 0;
    QString reason;

    bool operator==(const SkippedStatementLine&) const = default;
};

// What a statement file gave: its lines in file order, each with a new id and
// unmatched, and the balances it states or lets be worked out.
struct ParsedStatementResult {
    QList<BankTransaction> transactions;
    std::optional<double> openingBalance;
    std::optional<double> closingBalance;
    QList<SkippedStatementLine> skipped;

    bool operator==(const ParsedStatementResult&) const = default;
};

// The mapping guessed from a file's header row (at least one header): for each field
// its candidate names tried in order against every header, trimmed and lower-cased;
// separate debit and credit columns when both are found; without a date column the
// first header, without a description column the second (or the only) one.
CsvColumnMapping autoDetectColumns(const QStringList& headers);

// The data rows read with the mapping, each column found by the first header written
// exactly as the mapping names it. Money is read as whole pence: blanks trimmed, one
// leading apostrophe (and a leading "+") dropped, "£" removed, and a comma only where it
// separates thousands ("1,250.00"; "12,50" is no amount, imported_money). A row is left
// out without a readable date, without a number in the amount column (single-column
// mode), or without a debit or credit above zero (separate mode, where the debit wins
// and both are taken as positive). Blank rows are left out without a note. The opening
// balance is the earliest balanced line's balance less its amount, the closing balance
// the latest's; the file runs newest first when its first balanced line is dated after
// its last, or, on one date, when its balances chain that way.
ParsedStatementResult parseRowsWithMapping(
    const QStringList& headers, const CsvColumnMapping& mapping, const QList<QStringList>& rows);

// The day a statement's date text stands for, at local midnight: "05/03/2024",
// "5/3/2024", "05-03-2024", "2024-03-05", "5 Mar 2024" (the month abbreviated in English
// with a capital), each read from the text's start, anything after it ignored. A day
// the month does not have gives none, as does any other text.
std::optional<QDateTime> parseStatementDate(QStringView text);

// The lines of an OFX or QFX file (SGML or XML), tags in any letter case: each
// transaction block's posting date (else its availability date), amount, name (else
// memo, else empty) and FITID as reference. The closing balance is the ledger balance,
// else the first balance amount in the file, else the first LEDAMT; no opening balance.
ParsedStatementResult parseOfxContent(QStringView content);

} // namespace ravelin
