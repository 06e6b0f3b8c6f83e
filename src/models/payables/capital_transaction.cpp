/*
 * Converts one capital transaction to and from its stored map. The type passes through a table of
 * names, while the status is kept as plain text and is not checked against a list here.
 */
#include "models/payables/capital_transaction.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap CapitalTransaction::toMap() const
{
    QVariantMap map{{kId, id}, {kDate, stored::isoText(date)},
        {kType, stored::enumName(type, kCapitalTransactionTypeNames)}, {kAmount, amount}, {kStatus, status},
        {kBalance, balance}};
    stored::putPounds(map, kTotalSales, totalSales);
    stored::putDateTime(map, kTransferDate, transferDate);
    return map;
}

CapitalTransaction CapitalTransaction::fromMap(const QVariantMap& map)
{
    CapitalTransaction transaction;
    transaction.id = stored::text(map, kId);
    transaction.date = stored::dateTime(map, kDate);
    // Surrounding spaces and letter case are removed before the lookup, so " ABC " is looked up as
    // "abc". A name not found becomes unknown, and a later toMap writes unknown's name, not the
    // original text.
    transaction.type = stored::enumFromName<CapitalTransactionType>(
        stored::text(map, kType).trimmed().toLower(), kCapitalTransactionTypeNames)
                           .value_or(CapitalTransactionType::unknown);
    transaction.totalSales = stored::optionalPounds(map, kTotalSales);
    transaction.amount = stored::pounds(map, kAmount);
    transaction.transferDate = stored::optionalDateTime(map, kTransferDate);
    transaction.status = stored::text(map, kStatus);
    transaction.balance = stored::pounds(map, kBalance);
    return transaction;
}

} // namespace ravelin
