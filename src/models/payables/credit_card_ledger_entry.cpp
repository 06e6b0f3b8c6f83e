/*
 * Writes a card ledger line as a flat map and reads it back, with the category stored by name
 * rather than by number. The running balance is on neither side: a line that had one set no longer
 * equals itself after toMap and fromMap.
 */
#include "models/payables/credit_card_ledger_entry.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap CreditCardLedgerEntry::toMap() const
{
    QVariantMap map{{kId, id}, {kCardId, cardId}, {kDate, stored::isoText(date)}, {kDescription, description},
        {kAmount, amount}, {kCategoryId, bankCategoryName(categoryId)}};
    stored::putText(map, kReference, reference);
    stored::putText(map, kMerchantName, merchantName);
    stored::putText(map, kMatchedInvoiceId, matchedInvoiceId);
    stored::putText(map, kCustomCategoryId, customCategoryId);
    // The flag is written only when true, because fromMap takes a missing one as false; the VAT
    // exemption below works the same way.
    if (autoAssigned)
        map.insert(kAutoAssigned, true);
    stored::putPounds(map, kVatAmount, vatAmount);
    if (vatExempt)
        map.insert(kVatExempt, true);
    return map;
}

CreditCardLedgerEntry CreditCardLedgerEntry::fromMap(const QVariantMap& map)
{
    CreditCardLedgerEntry entry;
    entry.id = stored::text(map, kId);
    entry.cardId = stored::text(map, kCardId);
    entry.date = stored::dateTime(map, kDate);
    entry.description = stored::text(map, kDescription);
    entry.merchantName = stored::optionalText(map, kMerchantName);
    // The fallback here must stay the member's own default, so that a line without a category
    // reads like a new one.
    entry.categoryId = stored::enumValue(map, kCategoryId, kBankCategoryNames, BankCategory::uncategorised);
    entry.amount = stored::pounds(map, kAmount);
    entry.reference = stored::optionalText(map, kReference);
    entry.matchedInvoiceId = stored::optionalText(map, kMatchedInvoiceId);
    entry.customCategoryId = stored::optionalText(map, kCustomCategoryId);
    entry.autoAssigned = stored::flag(map, kAutoAssigned, false);
    entry.vatAmount = stored::optionalPounds(map, kVatAmount);
    entry.vatExempt = stored::flag(map, kVatExempt, false);
    return entry;
}

} // namespace ravelin
