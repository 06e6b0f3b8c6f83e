#include "models/payables/bank_ledger_entry.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap BankLedgerEntry::toMap() const
{
    QVariantMap map{{kId, id}, {kDate, stored::isoText(date)}, {kDescription, description},
        {kAmount, amount}, {kSourceStatementId, sourceStatementId},
        {kCategoryId, bankCategoryName(categoryId)}};
    stored::putText(map, kReference, reference);
    stored::putText(map, kMatchedInvoiceId, matchedInvoiceId);
    stored::putText(map, kSuggestedSupplierId, suggestedSupplierId);
    stored::putText(map, kSuggestedPayeeId, suggestedPayeeId);
    return map;
}

BankLedgerEntry BankLedgerEntry::fromMap(const QVariantMap& map)
{
    BankLedgerEntry entry;
    entry.id = stored::text(map, kId);
    entry.date = stored::dateTime(map, kDate);
    entry.description = stored::text(map, kDescription);
    entry.amount = stored::pounds(map, kAmount);
    entry.reference = stored::optionalText(map, kReference);
    entry.sourceStatementId = stored::text(map, kSourceStatementId);
    entry.categoryId = stored::enumValue(map, kCategoryId, kBankCategoryNames, BankCategory::uncategorised);
    entry.matchedInvoiceId = stored::optionalText(map, kMatchedInvoiceId);
    entry.suggestedSupplierId = stored::optionalText(map, kSuggestedSupplierId);
    entry.suggestedPayeeId = stored::optionalText(map, kSuggestedPayeeId);
    return entry;
}

} // namespace ravelin
