/*
 * Gives each bank category its stored name, its label, the account it posts to, its default VAT
 * rate and its place among the expense categories. The enum value is the link between these tables
 * and switches, so a category added to the enum has to be considered in each of them. The two
 * switches end in a default, which decides for categories they don't name.
 */
#include "models/bank_category.h"

#include "models/stored_fields.h"

namespace ravelin {

QString bankCategoryName(BankCategory category)
{
    return stored::enumName(category, kBankCategoryNames);
}

QString bankCategoryLabel(BankCategory category)
{
    // Indexed by the enum's value, so the labels must keep the enum's order and number: rent is
    // value 5 and gets "Rent & Rates". The index is not checked against the size.
    static constexpr std::array<const char*, 19> kLabels = {"Income", "Loans", "Stock Purchase", "Bank Charges",
        "Utilities", "Rent & Rates", "Wages", "Insurance", "Professional Services", "Shop Supplies", "Postage",
        "Marketing", "Entertainment", "Directors Loan", "Travel & Subsistence", "Credit Card Payment",
        "Cash Takings Banked", "Other", "Uncategorised"};
    return QString::fromUtf8(kLabels[static_cast<size_t>(category)]);
}

std::optional<AccountCode> bankCategoryAccount(BankCategory category)
{
    switch (category) {
    case BankCategory::shopifyPayout:
    case BankCategory::cashDeposit:
        return AccountCode{QStringLiteral("4000"), QStringLiteral("Sales"), AccountType::revenue};
    case BankCategory::shopifyCapital:
        return AccountCode{QStringLiteral("2300"), QStringLiteral("Shopify Capital Loan Payable"), AccountType::liabilities};
    case BankCategory::supplierPayment:
        return AccountCode{QStringLiteral("5000"), QStringLiteral("Cost of Goods Sold"), AccountType::cogs};
    case BankCategory::bankCharges:
        return AccountCode{QStringLiteral("6010"), QStringLiteral("Card Processing Fees"), AccountType::expenses};
    case BankCategory::creditCardPayment:
        return AccountCode{QStringLiteral("2000"), QStringLiteral("Accounts Payable"), AccountType::liabilities};
    case BankCategory::uncategorised:
        return std::nullopt;
    // Takes in the categories without a case of their own, such as wages, insurance and postage. A
    // category newly added to the enum also posts to 6000 until it is given a case.
    default:
        return AccountCode{QStringLiteral("6000"), QStringLiteral("Expenses"), AccountType::expenses};
    }
}

std::optional<double> bankCategoryDefaultVatRate(BankCategory category)
{
    switch (category) {
    case BankCategory::shopifyPayout:
    case BankCategory::utilities:
    case BankCategory::rent:
    case BankCategory::professionalServices:
    case BankCategory::shopSupplies:
    case BankCategory::postage:
    case BankCategory::marketing:
    case BankCategory::travelAndSubsistence:
    case BankCategory::cashDeposit:
        return 0.2;
    // No value is distinct from a rate of 0: it says that the category brings no default rate, as
    // for wages or insurance.
    default:
        return std::nullopt;
    }
}

std::optional<BankCategory> bankCategoryFromName(const QString& name)
{
    return stored::enumFromName<BankCategory>(name, kBankCategoryNames);
}

const QList<BankCategory>& expenseCategories()
{
    // Built once, on the first call, so the returned reference stays valid for later callers. The
    // order is not the enum's: bankCharges comes near the end here but fourth in the enum.
    static const QList<BankCategory> categories{BankCategory::utilities, BankCategory::rent, BankCategory::wages,
        BankCategory::insurance, BankCategory::professionalServices, BankCategory::shopSupplies, BankCategory::postage,
        BankCategory::marketing, BankCategory::entertaining, BankCategory::travelAndSubsistence, BankCategory::bankCharges,
        BankCategory::other};
    return categories;
}

// Searches the list itself, so a category added to it is recognised here without a second change.
bool isExpenseCategory(BankCategory category) { return expenseCategories().contains(category); }

} // namespace ravelin
