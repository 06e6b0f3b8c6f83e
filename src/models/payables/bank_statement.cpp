#include "models/payables/bank_statement.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString importDate = QStringLiteral("importDate");
const QString bankName = QStringLiteral("bankName");
const QString fileFormat = QStringLiteral("fileFormat");
const QString startDate = QStringLiteral("startDate");
const QString endDate = QStringLiteral("endDate");
const QString openingBalance = QStringLiteral("openingBalance");
const QString closingBalance = QStringLiteral("closingBalance");
const QString transactionCount = QStringLiteral("transactionCount");
} // namespace key
} // namespace

QVariantMap BankStatement::toMap() const
{
    QVariantMap map{{key::id, id}, {key::importDate, stored::isoText(importDate)},
        {key::fileFormat, stored::enumName(fileFormat, kBankFileFormatNames)},
        {key::startDate, stored::isoText(startDate)}, {key::endDate, stored::isoText(endDate)},
        {key::transactionCount, qint64(transactionCount)}};
    stored::putText(map, key::bankName, bankName);
    stored::putPounds(map, key::openingBalance, openingBalance);
    stored::putPounds(map, key::closingBalance, closingBalance);
    return map;
}

BankStatement BankStatement::fromMap(const QVariantMap& map)
{
    BankStatement statement;
    statement.id = stored::text(map, key::id);
    statement.importDate = stored::dateTime(map, key::importDate);
    statement.bankName = stored::optionalText(map, key::bankName);
    statement.fileFormat = stored::enumValue(map, key::fileFormat, kBankFileFormatNames, BankFileFormat::csv);
    statement.startDate = stored::dateTime(map, key::startDate);
    statement.endDate = stored::dateTime(map, key::endDate);
    statement.openingBalance = stored::optionalPounds(map, key::openingBalance);
    statement.closingBalance = stored::optionalPounds(map, key::closingBalance);
    statement.transactionCount = int(stored::whole(map, key::transactionCount));
    return statement;
}

} // namespace ravelin
