#pragma once

#include "models/payables/bank_category_rule.h"

#include <QList>
#include <QString>

#include <array>

namespace ravelin {

// The orders the rules sheet offers, in the order of its drop-down.
enum class RulesSort { patternAZ, patternZA, category, newest, oldest };
inline constexpr std::array<RulesSort, 5> kRulesSorts = {
    RulesSort::patternAZ, RulesSort::patternZA, RulesSort::category, RulesSort::newest, RulesSort::oldest};

QString rulesSortLabel(RulesSort sort);
// How a match type is named: "Contains", "Starts with", "Regex".
QString ruleMatchTypeLabel(RuleMatchType type);

// The rules whose pattern holds the search text (as typed, ignoring case; every rule for
// none), in the order chosen: texts compared code unit by code unit (capitals first),
// categories by their built-in label (a custom category's rules as "Other").
QList<BankCategoryRule> listedRules(const QList<BankCategoryRule>& rules, const QString& search, RulesSort sort);

} // namespace ravelin
