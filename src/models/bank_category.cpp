#include "models/bank_category.h"

#include "models/stored_fields.h"

namespace ravelin {

QString bankCategoryName(BankCategory category)
{
    return stored::enumName(category, kBankCategoryNames);
}

std::optional<BankCategory> bankCategoryFromName(const QString& name)
{
    return stored::enumFromName<BankCategory>(name, kBankCategoryNames);
}

} // namespace ravelin
