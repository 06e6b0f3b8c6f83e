/*
 * Builds the sections of a category picker and finds the row a selection stands on. The fixed
 * lists of built-in categories and the caller's custom ones are joined into one section per group,
 * and the direction of the money then sets the order of the sections and which of them can fold.
 * The marking tests rely on how those rows are made.
 */
#include "utils/payables/category_sections.h"

namespace ravelin {

const QList<BankCategory>& groupCategories(CustomCategoryGroup group)
{
    // The lists are static because the function returns a reference. Their order is the order of
    // the picker's rows.
    static const QList<BankCategory> income{BankCategory::shopifyPayout, BankCategory::cashDeposit};
    static const QList<BankCategory> expense{BankCategory::supplierPayment, BankCategory::bankCharges, BankCategory::utilities,
        BankCategory::rent, BankCategory::wages, BankCategory::insurance, BankCategory::professionalServices,
        BankCategory::shopSupplies, BankCategory::postage, BankCategory::marketing, BankCategory::entertaining,
        BankCategory::travelAndSubsistence, BankCategory::creditCardPayment};
    static const QList<BankCategory> both{BankCategory::shopifyCapital, BankCategory::directorsLoan, BankCategory::other};
    switch (group) {
    case CustomCategoryGroup::income:
        return income;
    case CustomCategoryGroup::both:
        return both;
    // Expense leaves the switch for the final return, which also serves a value outside the
    // enumerators.
    case CustomCategoryGroup::expense:
        break;
    }
    return expense;
}

QString customCategoryGroupLabel(CustomCategoryGroup group)
{
    switch (group) {
    case CustomCategoryGroup::income:
        return QStringLiteral("Income");
    case CustomCategoryGroup::both:
        return QStringLiteral("Both");
    case CustomCategoryGroup::expense:
        break;
    }
    return QStringLiteral("Expense");
}

namespace {

CategorySection sectionOf(CustomCategoryGroup group, const QList<BankCustomCategory>& custom, bool collapsible)
{
    CategorySection section{group, customCategoryGroupLabel(group), {}, collapsible};
    for (BankCategory category : groupCategories(group))
        section.rows.append({{category, std::nullopt}, bankCategoryLabel(category)});
    // A custom row carries the category other along with its id, so the id is what tells it from
    // the built-in Other row.
    for (const BankCustomCategory& one : custom) {
        if (one.group == group)
            section.rows.append({{BankCategory::other, one.id}, one.name});
    }
    return section;
}

} // namespace

QList<CategorySection> categorySections(std::optional<MoneyDirection> direction, const QList<BankCustomCategory>& custom)
{
    using G = CustomCategoryGroup;
    if (!direction)
        return {sectionOf(G::income, custom, false), sectionOf(G::expense, custom, false), sectionOf(G::both, custom, false)};
    if (*direction == MoneyDirection::in)
        return {sectionOf(G::income, custom, false), sectionOf(G::both, custom, false), sectionOf(G::expense, custom, true)};
    return {sectionOf(G::expense, custom, false), sectionOf(G::both, custom, false), sectionOf(G::income, custom, true)};
}

bool marks(const CategorySelection& selection, const CategoryRow& row)
{
    // The id is tested first because custom rows share the category other. A selection of other
    // with id "a" marks the row "a" and not the plain Other row, while other without an id marks
    // the plain one alone.
    if (row.selection.customCategoryId)
        return selection.customCategoryId == row.selection.customCategoryId;
    return !selection.customCategoryId && selection.category == row.selection.category;
}

bool holds(const CategorySection& section, const CategorySelection& selection)
{
    return std::any_of(section.rows.cbegin(), section.rows.cend(), [&](const CategoryRow& row) { return marks(selection, row); });
}

} // namespace ravelin
