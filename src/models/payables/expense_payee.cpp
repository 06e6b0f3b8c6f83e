/*
 * Builds a payee from its stored document: a missing id or name fails the whole read, while the
 * other fields fall back to a default or stay unset.
 */
#include "models/payables/expense_payee.h"

#include "models/stored_fields.h"

namespace ravelin {

ExpensePayee ExpensePayee::fromMap(const QVariantMap& map)
{
    ExpensePayee payee;
    payee.id = stored::requiredText(map, kId);
    payee.name = stored::requiredText(map, kName);
    payee.defaultCategory = stored::checkedEnum(map, kDefaultCategory, kBankCategoryNames, BankCategory::other);
    payee.notes = stored::checkedText(map, kNotes);
    payee.active = stored::checkedFlag(map, kActive).value_or(true);
    return payee;
}

} // namespace ravelin
