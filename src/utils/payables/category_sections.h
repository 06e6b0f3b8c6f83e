#pragma once

#include "models/payables/bank_custom_category.h"
#include "models/payables/category_selection.h"

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// Which way a line's money goes, for the category picker; none where it is not given.
enum class MoneyDirection { in, out };

// One row of the category picker: a built-in category, or a custom one (carried as
// other with its id).
struct CategoryRow {
    CategorySelection selection;
    QString label;

    bool operator==(const CategoryRow&) const = default;
};

// One section of the picker: its group's title ("Income", "Expense", "Both") and rows,
// the built-in categories of the group in their order, then its custom categories in the
// order of their list. The section of the other way's money is collapsible.
struct CategorySection {
    CustomCategoryGroup group = CustomCategoryGroup::expense;
    QString title;
    QList<CategoryRow> rows;
    bool collapsible = false;

    bool operator==(const CategorySection&) const = default;
};

// How a group is named: "Income", "Expense", "Both".
QString customCategoryGroupLabel(CustomCategoryGroup group);

// The built-in categories of each group. Cash banked (cashDeposit) is income, after the
// online-store payouts; only uncategorised is in no group.
const QList<BankCategory>& groupCategories(CustomCategoryGroup group);

// The picker's sections: income, expense, both without a direction; for money in,
// income and both, then expense collapsible; for money out, expense and both, then
// income collapsible.
QList<CategorySection> categorySections(std::optional<MoneyDirection> direction, const QList<BankCustomCategory>& custom);

// Whether the row is the one the selection marks: a custom row by its id alone, a
// built-in row by its category while the selection has no custom id.
bool marks(const CategorySelection& selection, const CategoryRow& row);
// Whether a row of the section is marked by the selection.
bool holds(const CategorySection& section, const CategorySelection& selection);

} // namespace ravelin
