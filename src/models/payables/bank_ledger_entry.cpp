#include "models/payables/bank_ledger_entry.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString date = QStringLiteral("date");
const QString description = QStringLiteral("description");
const QString amount = QStringLiteral("amount");
const QString reference = QStringLiteral("reference");
const QString sourceStatementId = QStringLiteral("sourceStatementId");
} // namespace key
} // namespace

QVariantMap BankLedgerEntry::toMap() const
{
    QVariantMap map{{key::id, id}, {key::date, stored::isoText(date)}, {key::description, description},
        {key::amount, amount}, {key::sourceStatementId, sourceStatementId}};
    stored::putText(map, key::reference, reference);
    return map;
}

BankLedgerEntry BankLedgerEntry::fromMap(const QVariantMap& map)
{
    BankLedgerEntry entry;
    entry.id = stored::text(map, key::id);
    entry.date = stored::dateTime(map, key::date);
    entry.description = stored::text(map, key::description);
    entry.amount = stored::pounds(map, key::amount);
    entry.reference = stored::optionalText(map, key::reference);
    entry.sourceStatementId = stored::text(map, key::sourceStatementId);
    return entry;
}

} // namespace ravelin
