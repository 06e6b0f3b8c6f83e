#include "models/bank_category.h"

#include "models/stored_fields.h"

namespace ravelin {

QString bankCategoryName(BankCategory category)
{
    return stored::enumName(category, kBankCategoryNames);
}

QString bankCategoryLabel(BankCategory category)
{
    static constexpr std::array<const char*, 19> kLabels = {"Income", "Loans", "Stock Purchase", "Bank Charges",
        "Utilities", "Rent & Rates", "Wages", "Insurance", "Professional Services", "Shop Supplies", "Postage",
        "Marketing", "Entertainment", "Directors Loan", "Travel & Subsistence", "Credit Card Payment",
        "Cash Takings Banked", "Other", "Uncategorised"};
    return QString::fromUtf8(kLabels[static_cast<size_t>(category)]);
}

std::optional<BankCategory> bankCategoryFromName(const QString& name)
{
    return stored::enumFromName<BankCategory>(name, kBankCategoryNames);
}

} // namespace ravelin
