/*
 * Sorts ledger lines by the rule that would book them. Both functions test isOpenToRules ahead of
 * the matcher, so a line that already has a category is passed over whatever its description says.
 */
#include "utils/payables/bank_rule_groups.h"

#include <QHash>

namespace ravelin {

QList<RuleGroup> groupByFirstRule(const QList<BankLedgerEntry>& lines, const QList<BankCategoryRule>& rules)
{
    QList<RuleGroup> groups;
    if (rules.isEmpty())
        return groups;
    const BankRuleMatcher matcher(rules);
    QHash<CategorySelection, qsizetype> groupOf;
    for (const BankLedgerEntry& line : lines) {
        if (!isOpenToRules(line))
            continue;
        const std::optional<qsizetype> rule = matcher.firstMatch(line.description);
        if (!rule)
            continue;
        const CategorySelection selection = rules[*rule].categorySelection();
        auto found = groupOf.find(selection);
        if (found == groupOf.end()) {
            // The size before the append is the index the new group will take, so the insert must
            // come first. Two rules with an equal selection share one group.
            found = groupOf.insert(selection, groups.size());
            groups.append({selection, {}});
        }
        groups[*found].lineIds.append(line.id);
    }
    return groups;
}

QStringList linesTheRuleTakes(const QList<BankLedgerEntry>& lines, const BankCategoryRule& rule)
{
    // The matcher holds this one rule, hence the index 0 below.
    const BankRuleMatcher matcher({rule});
    QStringList taken;
    for (const BankLedgerEntry& line : lines) {
        if (isOpenToRules(line) && matcher.matches(0, line.description))
            taken.append(line.id);
    }
    return taken;
}

} // namespace ravelin
