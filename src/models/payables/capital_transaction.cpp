#include "models/payables/capital_transaction.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString date = QStringLiteral("date");
const QString type = QStringLiteral("type");
const QString totalSales = QStringLiteral("totalSales");
const QString amount = QStringLiteral("amount");
const QString transferDate = QStringLiteral("transferDate");
const QString status = QStringLiteral("status");
const QString balance = QStringLiteral("balance");
} // namespace key
} // namespace

QVariantMap CapitalTransaction::toMap() const
{
    QVariantMap map{{key::id, id}, {key::date, stored::isoText(date)},
        {key::type, stored::enumName(type, kCapitalTransactionTypeNames)}, {key::amount, amount}, {key::status, status},
        {key::balance, balance}};
    stored::putPounds(map, key::totalSales, totalSales);
    stored::putDateTime(map, key::transferDate, transferDate);
    return map;
}

CapitalTransaction CapitalTransaction::fromMap(const QVariantMap& map)
{
    CapitalTransaction transaction;
    transaction.id = stored::text(map, key::id);
    transaction.date = stored::dateTime(map, key::date);
    transaction.type = stored::enumFromName<CapitalTransactionType>(
        stored::text(map, key::type).trimmed().toLower(), kCapitalTransactionTypeNames)
                           .value_or(CapitalTransactionType::unknown);
    transaction.totalSales = stored::optionalPounds(map, key::totalSales);
    transaction.amount = stored::pounds(map, key::amount);
    transaction.transferDate = stored::optionalDateTime(map, key::transferDate);
    transaction.status = stored::text(map, key::status);
    transaction.balance = stored::pounds(map, key::balance);
    return transaction;
}

} // namespace ravelin
