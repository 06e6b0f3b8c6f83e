#include "models/payables/bank_statement.h"

#include "models/stored_fields.h"

namespace ravelin {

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
    statement.id = stored::text(map, kId);
    statement.importDate = stored::dateTime(map, kImportDate);
    statement.bankName = stored::optionalText(map, kBankName);
    statement.fileFormat = stored::enumValue(map, kFileFormat, kBankFileFormatNames, BankFileFormat::csv);
    statement.startDate = stored::dateTime(map, kStartDate);
    statement.endDate = stored::dateTime(map, kEndDate);
    statement.openingBalance = stored::optionalPounds(map, kOpeningBalance);
    statement.closingBalance = stored::optionalPounds(map, kClosingBalance);
    statement.transactionCount = int(stored::whole(map, kTransactionCount));
    return statement;
}

} // namespace ravelin
