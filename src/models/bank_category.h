#pragma once

#include "models/account_code.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace ravelin {

// The fixed bank categories, in the order every list of them runs; stored by value name.
enum class BankCategory {
    shopifyPayout,
    shopifyCapital,
    supplierPayment,
    bankCharges,
    utilities,
    rent,
    wages,
    insurance,
    professionalServices,
    shopSupplies,
    postage,
    marketing,
    entertaining,
    directorsLoan,
    travelAndSubsistence,
    creditCardPayment,
    cashDeposit,
    other,
    uncategorised,
};

inline constexpr std::array<const char*, 19> kBankCategoryNames = {"shopifyPayout", "shopifyCapital", "supplierPayment",
    "bankCharges", "utilities", "rent", "wages", "insurance", "professionalServices", "shopSupplies", "postage",
    "marketing", "entertaining", "directorsLoan", "travelAndSubsistence", "creditCardPayment", "cashDeposit", "other",
    "uncategorised"};

QString bankCategoryName(BankCategory category);
// How the category is named to people: "Income" for shopifyPayout, "Rent & Rates" for rent.
QString bankCategoryLabel(BankCategory category);
// The chart-of-accounts entry the category posts to; none for uncategorised.
std::optional<AccountCode> bankCategoryAccount(BankCategory category);
// The VAT rate, a fraction (0.2 for 20 %), that applies to the category unless the
// store's rates say otherwise; none where VAT does not apply by default.
std::optional<double> bankCategoryDefaultVatRate(BankCategory category);
std::optional<BankCategory> bankCategoryFromName(const QString& name);

// The twelve expense categories, in the order they are offered: a line in one of them is
// backed by an expense receipt, a supplierPayment line by a supplier invoice.
const QList<BankCategory>& expenseCategories();
bool isExpenseCategory(BankCategory category);

} // namespace ravelin
