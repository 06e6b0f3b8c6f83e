/*
 * Creates, edits and stores categorisation rules, and tests them against texts. BankRuleMatcher
 * prepares a list of rules once, lower-casing plain patterns and compiling regexes, and keeps one
 * entry for each rule in the same order, so its indexes are those of the list. Both matches
 * overloads and firstMatch end in applies, which does the comparison. The matcher neither sorts by
 * triedBefore nor looks at the active flag, so the choice and order of the rules rest with the
 * caller.
 */
#include "models/payables/bank_category_rule.h"

#include "models/stored_fields.h"
#include "platform/crash_log.h"

#include <QUuid>

#include <algorithm>

namespace ravelin {

BankCategoryRule BankCategoryRule::create(
    QString pattern, const CategorySelection& selection, std::optional<QString> supplierId, RuleMatchType matchType)
{
    BankCategoryRule rule;
    rule.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    rule.pattern = pattern.trimmed();
    rule.matchType = matchType;
    rule.categoryId = selection.category;
    rule.customCategoryId = selection.customCategoryId;
    rule.supplierId = std::move(supplierId);
    rule.createdAt = QDateTime::currentDateTime();
    return rule;
}

BankCategoryRule BankCategoryRule::copyWith(Edit edit) const
{
    // Starting from a full copy keeps createdAt and id, and with them the rule's place in the
    // order of triedBefore.
    BankCategoryRule rule = *this;
    rule.pattern = std::move(edit.pattern);
    rule.matchType = edit.matchType.value_or(matchType);
    rule.categoryId = edit.selection.category;
    // The selection is replaced whole: an edit without a custom category removes the one the rule
    // had.
    rule.customCategoryId = std::move(edit.selection.customCategoryId);
    // Clearing wins over a supplier given in the same edit. It needs its own flag because a
    // supplierId of none means unchanged.
    if (edit.clearSupplierId)
        rule.supplierId.reset();
    else if (edit.supplierId)
        rule.supplierId = std::move(edit.supplierId);
    return rule;
}

CategorySelection BankCategoryRule::categorySelection() const
{
    if (customCategoryId)
        return {BankCategory::other, customCategoryId};
    return {categoryId, std::nullopt};
}

bool BankCategoryRule::triedBefore(const BankCategoryRule& a, const BankCategoryRule& b)
{
    // The id settles equal times, which would otherwise leave the order of two rules open. A rule
    // compared with itself gives false, as sorting requires.
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return a.id < b.id;
}

bool BankCategoryRule::matches(const QString& text) const
{
    // Builds a matcher of one rule, hence index 0. A regex is compiled again at each call, and an
    // inactive rule is tested like an active one.
    return BankRuleMatcher({*this}).matches(0, text);
}

QVariantMap BankCategoryRule::toMap() const
{
    QVariantMap map{{kId, id}, {kPattern, pattern}, {kMatchType, stored::enumName(matchType, kRuleMatchTypeNames)},
        {kCategoryId, bankCategoryName(categoryId)}, {kCreatedAt, stored::isoText(createdAt)}, {kActive, active}};
    stored::putText(map, kCustomCategoryId, customCategoryId);
    stored::putText(map, kSupplierId, supplierId);
    stored::putText(map, kPayeeId, payeeId);
    return map;
}

BankCategoryRule BankCategoryRule::fromMap(const QVariantMap& map)
{
    BankCategoryRule rule;
    rule.id = stored::requiredText(map, kId);
    rule.pattern = stored::requiredText(map, kPattern);
    rule.matchType = stored::checkedEnum(map, kMatchType, kRuleMatchTypeNames, RuleMatchType::contains);
    rule.categoryId = stored::checkedEnum(map, kCategoryId, kBankCategoryNames, BankCategory::uncategorised);
    rule.customCategoryId = stored::checkedText(map, kCustomCategoryId);
    rule.supplierId = stored::checkedText(map, kSupplierId);
    rule.payeeId = stored::checkedText(map, kPayeeId);
    rule.createdAt = stored::requiredDateTime(map, kCreatedAt);
    rule.active = stored::checkedFlag(map, kActive).value_or(true);
    return rule;
}

std::optional<QString> BankRuleMatcher::patternProblem(RuleMatchType type, const QString& pattern)
{
    if (type != RuleMatchType::regex)
        return std::nullopt;
    // Measures the pattern as typed, before compiled() puts its prefix in front, and spares an
    // overlong one the compilation.
    if (pattern.size() > kMostPatternLength)
        return QStringLiteral("A regular expression can be at most %1 characters long.").arg(kMostPatternLength);
    const QRegularExpression expression = compiled(pattern);
    if (expression.isValid())
        return std::nullopt;
    // The engine counts from the start of the prefixed text, so the prefix length is taken off.
    // With the 21 characters of "(*LIMIT_MATCH=100000)", an offset of 23 becomes 2 and is shown as
    // character 3. The max keeps an offset inside the prefix from going below zero.
    return QStringLiteral("Not a valid regular expression: %1 (at character %2).")
        .arg(expression.errorString())
        .arg(std::max<qsizetype>(0, expression.patternErrorOffset() - (expression.pattern().size() - pattern.size())) + 1);
}

// patternProblem and the constructor both compile through here, so a pattern is judged in the same
// form in which it later runs.
QRegularExpression BankRuleMatcher::compiled(const QString& pattern)
{
    // The limit goes first, where the engine takes such settings; a pattern can only
    // lower it.
    return QRegularExpression(QStringLiteral("(*LIMIT_MATCH=%1)").arg(kMatchLimit) + pattern, QRegularExpression::CaseInsensitiveOption);
}

BankRuleMatcher::BankRuleMatcher(const QList<BankCategoryRule>& rules)
{
    rules_.reserve(size_t(rules.size()));
    for (const BankCategoryRule& rule : rules) {
        Prepared prepared{rule.matchType, {}, std::nullopt, rule.pattern};
        // A regex is not lower-cased, since that would change its meaning: \S would become \s. Its
        // case is ignored through the compile option instead.
        if (rule.matchType != RuleMatchType::regex) {
            prepared.lowered = rule.pattern.toLower();
        } else if (const std::optional<QString> problem = patternProblem(rule.matchType, rule.pattern)) {
            platform::CrashLog::breadcrumb(
                QStringLiteral("Bank rule %1: %2 So it matches nothing.").arg(rule.id, *problem));
        } else {
            prepared.expression = compiled(rule.pattern);
        }
        // Added even when the pattern was rejected; leaving it out would shift the indexes that
        // matches takes and firstMatch returns.
        rules_.push_back(std::move(prepared));
    }
}

bool BankRuleMatcher::applies(const Prepared& rule, const QString& text, const QString& lowered) const
{
    switch (rule.type) {
    case RuleMatchType::contains:
        return lowered.contains(rule.lowered);
    case RuleMatchType::startsWith:
        return lowered.startsWith(rule.lowered);
    case RuleMatchType::regex:
        break;
    }
    // No expression means the constructor rejected the pattern and has already logged it.
    if (!rule.expression)
        return false;
    const QRegularExpressionMatch match = rule.expression->match(text);
    // An invalid result means that matching broke off, for instance at the match limit, which
    // differs from a completed search that found nothing.
    if (match.isValid())
        return match.hasMatch();
    // Rules with the same pattern share one report. The set changes inside a const method without
    // a lock, so one matcher must not be used from several threads at once.
    if (!reported_.contains(rule.pattern)) {
        reported_.insert(rule.pattern);
        platform::CrashLog::breadcrumb(QStringLiteral("Bank rule pattern %1 reached the matching engine's limits on a "
                                                      "description; such descriptions count as not matched.")
                                           .arg(rule.pattern));
    }
    return false;
}

bool BankRuleMatcher::matches(qsizetype rule, const QString& text) const
{
    // The index is not checked: it must be at least 0 and below the number of rules given to the
    // constructor.
    return applies(rules_[size_t(rule)], text, text.toLower());
}

bool BankRuleMatcher::matches(qsizetype rule, const QString& text, const QString& lowered) const
{
    // lowered must be text.toLower(): plain patterns look only at it, and regexes only at text.
    return applies(rules_[size_t(rule)], text, lowered);
}

std::optional<qsizetype> BankRuleMatcher::firstMatch(const QString& text) const
{
    const QString lowered = text.toLower();
    for (size_t i = 0; i < rules_.size(); ++i) {
        // The first hit ends the search, so list order decides between rules: with "shop" before
        // "shop a", the text "Shop A" gives 0.
        if (applies(rules_[i], text, lowered))
            return qsizetype(i);
    }
    return std::nullopt;
}

} // namespace ravelin
