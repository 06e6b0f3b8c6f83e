#pragma once

#include "models/payables/bank_category_rule.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/category_selection.h"

#include <QList>
#include <QStringList>

namespace ravelin {

// The lines that reapplying the rules books to one selection.
struct RuleGroup {
    CategorySelection selection;
    QStringList lineIds;

    bool operator==(const RuleGroup&) const = default;
};

// Whether a line is open to a rule: uncategorised, with no custom category.
inline bool isOpenToRules(const BankLedgerEntry& line)
{
    return line.categoryId == BankCategory::uncategorised && !line.customCategoryId;
}

// Each line open to the rules under the selection of the first rule, in the rules'
// order, that matches its description; the groups in the order they were first formed,
// each line in ledger order. Lines no rule matches are in no group. Each rule is
// prepared once for the pass.
QList<RuleGroup> groupByFirstRule(const QList<BankLedgerEntry>& lines, const QList<BankCategoryRule>& rules);

// The ids of the lines open to the rules that the one rule matches, in ledger order.
QStringList linesTheRuleTakes(const QList<BankLedgerEntry>& lines, const BankCategoryRule& rule);

} // namespace ravelin
