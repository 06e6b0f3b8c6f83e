#include "models/payables/expense_payee.h"

#include "models/stored_fields.h"

namespace ravelin {

ExpensePayee ExpensePayee::fromMap(const QVariantMap& map)
{
    ExpensePayee payee;
    payee.id = stored::requiredText(map, kId);
    payee.name = stored::requiredText(map, kName);
    payee.defaultCategory = stored::enumValue(map, kDefaultCategory, kBankCategoryNames, BankCategory::other);
    payee.notes = stored::optionalText(map, kNotes);
    payee.active = stored::flag(map, kActive, true);
    return payee;
}

} // namespace ravelin
