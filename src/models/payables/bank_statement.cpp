/*
 * Builds the record of an imported statement and converts both it and single statement lines to
 * and from stored maps. The two types share no state: a statement's map carries a line count but
 * not the lines, so a caller has to store those separately. Each toMap and fromMap pair goes
 * through the same key constants and name tables, so a field added to one side needs adding to the
 * other.
 */
#include "models/payables/bank_statement.h"

#include "models/stored_fields.h"

#include <QUuid>

namespace ravelin {

// The closing balance and end date come before the opening balance and start date. Each pair
// shares a type, so arguments passed in the usual opening-first order would compile and be stored
// the wrong way round.
BankStatement BankStatement::create(std::optional<double> closingBalance, QDateTime endDate, BankFileFormat fileFormat,
    std::optional<double> openingBalance, QDateTime startDate, int transactionCount)
{
    BankStatement statement;
    statement.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    statement.importDate = QDateTime::currentDateTime();
    statement.fileFormat = fileFormat;
    statement.startDate = std::move(startDate);
    statement.endDate = std::move(endDate);
    statement.openingBalance = openingBalance;
    statement.closingBalance = closingBalance;
    statement.transactionCount = transactionCount;
    return statement;
}

QVariantMap BankStatement::toMap() const
{
    QVariantMap map{{kId, id}, {kImportDate, stored::isoText(importDate)},
        {kFileFormat, stored::enumName(fileFormat, kBankFileFormatNames)},
        {kStartDate, stored::isoText(startDate)}, {kEndDate, stored::isoText(endDate)},
        {kTransactionCount, qint64(transactionCount)}};
    stored::putText(map, kBankName, bankName);
    stored::putPounds(map, kOpeningBalance, openingBalance);
    stored::putPounds(map, kClosingBalance, closingBalance);
    return map;
}

BankStatement BankStatement::fromMap(const QVariantMap& map)
{
    BankStatement statement;
    statement.id = stored::requiredText(map, kId);
    statement.importDate = stored::requiredDateTime(map, kImportDate);
    statement.bankName = stored::checkedText(map, kBankName);
    statement.fileFormat = stored::checkedEnum(map, kFileFormat, kBankFileFormatNames, BankFileFormat::csv);
    statement.startDate = stored::requiredDateTime(map, kStartDate);
    statement.endDate = stored::requiredDateTime(map, kEndDate);
    statement.openingBalance = stored::checkedPounds(map, kOpeningBalance);
    statement.closingBalance = stored::checkedPounds(map, kClosingBalance);
    // The count is written as a qint64 and narrowed back to the int the member holds.
    statement.transactionCount = int(stored::requiredWhole(map, kTransactionCount));
    return statement;
}

QVariantMap BankTransaction::toMap() const
{
    QVariantMap map{{kId, id}, {kDate, stored::isoText(date)}, {kDescription, description}, {kAmount, amount},
        {kMatchStatus, stored::enumName(matchStatus, kBankMatchStatusNames)}};
    stored::putPounds(map, kBalance, balance);
    stored::putText(map, kReference, reference);
    stored::putText(map, kMerchantName, merchantName);
    // The key is left out when there is no match type, which keeps "no type" distinct from a type
    // of other.
    if (matchType)
        map.insert(kMatchType, stored::enumName(*matchType, kBankMatchTypeNames));
    stored::putText(map, kMatchId, matchId);
    return map;
}

BankTransaction BankTransaction::fromMap(const QVariantMap& map)
{
    BankTransaction line;
    line.id = stored::requiredText(map, kId);
    line.date = stored::requiredDateTime(map, kDate);
    line.description = stored::requiredText(map, kDescription);
    line.amount = stored::requiredPounds(map, kAmount);
    line.balance = stored::checkedPounds(map, kBalance);
    line.reference = stored::checkedText(map, kReference);
    line.merchantName = stored::checkedText(map, kMerchantName);
    line.matchStatus = stored::checkedEnum(map, kMatchStatus, kBankMatchStatusNames, BankMatchStatus::unmatched);
    // Absent and unrecognised differ here: without a stored type matchType stays empty, while a
    // name missing from the table, say "refund", becomes other.
    if (const std::optional<QString> type = stored::checkedText(map, kMatchType))
        line.matchType = stored::enumFromName<BankMatchType>(*type, kBankMatchTypeNames).value_or(BankMatchType::other);
    line.matchId = stored::checkedText(map, kMatchId);
    return line;
}

} // namespace ravelin
