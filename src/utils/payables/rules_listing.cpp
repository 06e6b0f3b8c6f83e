/*
 * Gives the rules sheet its labels and its list. The list is filtered on the pattern first, then
 * the copy that remains is sorted by one key picked from the chosen order; the caller's rules stay
 * untouched.
 */
#include "utils/payables/rules_listing.h"

#include <algorithm>

namespace ravelin {

QString rulesSortLabel(RulesSort sort)
{
    switch (sort) {
    case RulesSort::patternAZ:
        return QStringLiteral("Pattern A\u2013Z");
    case RulesSort::patternZA:
        return QStringLiteral("Pattern Z\u2013A");
    case RulesSort::category:
        return QStringLiteral("By category");
    case RulesSort::newest:
        return QStringLiteral("Newest first");
    case RulesSort::oldest:
        break;
    }
    // The oldest-first case breaks out to this return, so the function still gives a label for a
    // value outside the enum.
    return QStringLiteral("Oldest first");
}

QString ruleMatchTypeLabel(RuleMatchType type)
{
    switch (type) {
    case RuleMatchType::startsWith:
        return QStringLiteral("Starts with");
    case RuleMatchType::regex:
        return QStringLiteral("Regex");
    case RuleMatchType::contains:
        break;
    }
    return QStringLiteral("Contains");
}

QList<BankCategoryRule> listedRules(const QList<BankCategoryRule>& rules, const QString& search, RulesSort sort)
{
    QList<BankCategoryRule> listed;
    const QString wanted = search.toLower();
    for (const BankCategoryRule& rule : rules) {
        // The search is plain text even for a regex rule: it is looked for in the pattern as
        // written, and the pattern is not run.
        if (wanted.isEmpty() || rule.pattern.toLower().contains(wanted))
            listed.append(rule);
    }
    const auto by = [&](auto key, bool descending) {
        std::stable_sort(listed.begin(), listed.end(), [&](const BankCategoryRule& a, const BankCategoryRule& b) {
            // Descending swaps the operands and does not reverse the result, so rules with equal
            // keys keep their given order both ways: two rules with one pattern stand alike in A–Z
            // and Z–A.
            return descending ? key(b) < key(a) : key(a) < key(b);
        });
    };
    switch (sort) {
    case RulesSort::patternAZ:
        by([](const BankCategoryRule& r) { return r.pattern; }, false);
        break;
    case RulesSort::patternZA:
        by([](const BankCategoryRule& r) { return r.pattern; }, true);
        break;
    case RulesSort::category:
        by([](const BankCategoryRule& r) { return bankCategoryLabel(r.categoryId); }, false);
        break;
    case RulesSort::newest:
        by([](const BankCategoryRule& r) { return r.createdAt; }, true);
        break;
    case RulesSort::oldest:
        by([](const BankCategoryRule& r) { return r.createdAt; }, false);
        break;
    }
    return listed;
}

} // namespace ravelin
