/*
 * Checks how category rules are searched, sorted and labelled for display, and what is said about
 * a pattern that cannot work. listedRules does both the search and the sort, so the search test
 * fixes one order and the order test leaves the search empty. The pattern checks stand apart and
 * use no rule list.
 */
#include "utils/payables/rules_listing.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The pattern doubles as the id. The creation time differs only by its day in January 2025, so
// that day alone settles newest and oldest.
BankCategoryRule ruleOf(const QString& pattern, BankCategory category = BankCategory::utilities, int day = 1,
    std::optional<QString> custom = std::nullopt)
{
    BankCategoryRule rule;
    rule.id = pattern;
    rule.pattern = pattern;
    rule.categoryId = category;
    rule.customCategoryId = std::move(custom);
    rule.createdAt = QDateTime(QDate(2025, 1, day), QTime(9, 0), Qt::UTC);
    return rule;
}

QStringList patternsOf(const QList<BankCategoryRule>& rules)
{
    QStringList patterns;
    for (const BankCategoryRule& rule : rules)
        patterns << rule.pattern;
    return patterns;
}

TEST(RulesListing, SearchIgnoresCaseButNotATrailingSpace)
{
    const QList<BankCategoryRule> rules{ruleOf("stripe"), ruleOf("BRITISH GAS"), ruleOf("gas bill")};
    struct Row {
        const char* name;
        QString search;
        QStringList found;
    };
    // "gas " finds "gas bill" but not "BRITISH GAS", where nothing follows the word: the search
    // text is used untrimmed. The first row lists capitals before small letters, as the sort goes
    // by character code.
    const Row rows[] = {{"nothing typed", "", {"BRITISH GAS", "gas bill", "stripe"}},
        {"capitals find lower case", "STRIPE", {"stripe"}}, {"lower case finds capitals", "british", {"BRITISH GAS"}},
        {"a trailing space", "gas ", {"gas bill"}}, {"a trailing space where none is", "stripe ", {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(patternsOf(listedRules(rules, row.search, RulesSort::patternAZ)), row.found);
    }
}

TEST(RulesListing, EachOrder)
{
    // By day the rules run Zeta, mid, apple, Bank, which is neither their input order nor that of
    // their patterns, so each sort gives a different list.
    const QList<BankCategoryRule> rules{ruleOf("apple", BankCategory::utilities, 3), ruleOf("Zeta", BankCategory::rent, 1),
        ruleOf("mid", BankCategory::other, 2, "c1"), ruleOf("Bank", BankCategory::other, 4, "c2")};
    struct Row {
        RulesSort sort;
        QString label;
        QStringList order;
    };
    // Capitals sort first here as well: B and Z come before a and m, and Z–A is the exact reverse.
    const Row rows[] = {{RulesSort::patternAZ, "Pattern A–Z", {"Bank", "Zeta", "apple", "mid"}},
        {RulesSort::patternZA, "Pattern Z–A", {"mid", "apple", "Zeta", "Bank"}},
        {RulesSort::newest, "Newest first", {"Bank", "apple", "mid", "Zeta"}},
        {RulesSort::oldest, "Oldest first", {"Zeta", "mid", "apple", "Bank"}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label.toStdString());
        EXPECT_EQ(rulesSortLabel(row.sort), row.label);
        EXPECT_EQ(patternsOf(listedRules(rules, "", row.sort)), row.order);
    }
    // By category: two custom categories sort together as "Other".
    const QStringList byCategory = patternsOf(listedRules(rules, "", RulesSort::category));
    // Only their being neighbours is checked, so their order between themselves and the place of
    // the pair in the list are left open.
    EXPECT_EQ(qAbs(byCategory.indexOf("mid") - byCategory.indexOf("Bank")), 1);
    EXPECT_EQ(rulesSortLabel(RulesSort::category), "By category");
}

TEST(RulesListing, APatternThatWouldMatchNothingIsNamed)
{
    // The text "((" would be a broken expression, but a "contains" rule takes it as plain text, so
    // there is no problem to report.
    EXPECT_EQ(BankRuleMatcher::patternProblem(RuleMatchType::contains, "(("), std::nullopt);
    EXPECT_EQ(BankRuleMatcher::patternProblem(RuleMatchType::regex, "^SHOPIFY.*"), std::nullopt);
    // The group is never closed. The assert must come before the message is dereferenced below.
    const std::optional<QString> broken = BankRuleMatcher::patternProblem(RuleMatchType::regex, "ab(c");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->startsWith("Not a valid regular expression: ")) << broken->toStdString();
    // The pattern has four characters, so character 5, counted from one, is the place just past
    // its end. The wording in between is not compared.
    EXPECT_TRUE(broken->endsWith("(at character 5).")) << broken->toStdString();
    // A run of plain letters is a valid expression, so only its length can be refused: 501 fails
    // and 500 passes.
    EXPECT_EQ(BankRuleMatcher::patternProblem(RuleMatchType::regex, QString(501, u'a')),
        "A regular expression can be at most 500 characters long.");
    EXPECT_EQ(BankRuleMatcher::patternProblem(RuleMatchType::regex, QString(500, u'a')), std::nullopt);
}

} // namespace
