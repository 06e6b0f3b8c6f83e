#pragma once

#include "models/bank_category.h"
#include "models/payables/category_selection.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>
#include <vector>

namespace ravelin {

enum class RuleMatchType { contains, startsWith, regex };
inline constexpr std::array<const char*, 3> kRuleMatchTypeNames = {"contains", "startsWith", "regex"};

// An auto-categorisation rule shared by the bank and card ledgers, in
// "bank_category_rules". A rule without a match type is a contains rule, one without
// the flag is active. Reading fails (ravelin::Error) without its id, pattern or
// creation time, or on a value of the wrong kind.
struct BankCategoryRule {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kPattern = QStringLiteral("pattern");
    static inline const QString kMatchType = QStringLiteral("matchType");
    static inline const QString kCategoryId = QStringLiteral("categoryId");
    static inline const QString kCustomCategoryId = QStringLiteral("customCategoryId");
    static inline const QString kSupplierId = QStringLiteral("supplierId");
    static inline const QString kPayeeId = QStringLiteral("payeeId");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");
    static inline const QString kActive = QStringLiteral("active");

    QString id;
    QString pattern;
    RuleMatchType matchType = RuleMatchType::contains;
    BankCategory categoryId = BankCategory::uncategorised;
    std::optional<QString> customCategoryId;
    // The supplier, or expense payee, whose invoices matching lines pay.
    std::optional<QString> supplierId;
    std::optional<QString> payeeId;
    QDateTime createdAt;
    bool active = true;

    bool operator==(const BankCategoryRule&) const = default;

    // What an edit of a rule gives; the match type stays when none is given, and the
    // supplier unless another is given or it is cleared.
    struct Edit {
        QString pattern;
        CategorySelection selection;
        std::optional<QString> supplierId;
        std::optional<RuleMatchType> matchType;
        bool clearSupplierId = false;
    };

    // A new active rule: a fresh id, the pattern trimmed, the selection's category and
    // custom category, created now, no payee.
    static BankCategoryRule create(QString pattern, const CategorySelection& selection,
        std::optional<QString> supplierId, RuleMatchType matchType = RuleMatchType::contains);
    // The rule edited: the same id, payee, creation time and flag; the pattern as given.
    BankCategoryRule copyWith(Edit edit) const;

    // The custom category (as other) when the rule has one, else its category.
    CategorySelection categorySelection() const;

    // Whether a is tried before b: the one created first, then the lower id, so that
    // every device tries the shop's rules in one order.
    static bool triedBefore(const BankCategoryRule& a, const BankCategoryRule& b);

    // Whether the rule applies to the text (see BankRuleMatcher). A pass over many texts
    // uses a matcher, which prepares the pattern once.
    bool matches(const QString& text) const;

    QVariantMap toMap() const;
    static BankCategoryRule fromMap(const QVariantMap& map);
};

// Rules prepared once for a pass over many texts. contains and startsWith compare the
// lower-cased text with the lower-cased pattern; regex finds the pattern anywhere in the
// text, case-insensitive, `^` and `$` at the text's ends only. The texts are not trimmed.
// Rule patterns come from the shared store, so a regex that does not compile, is longer
// than kMostPatternLength, or meets the engine's match limit on a text, matches nothing,
// and is named once in the crash log for the pass.
class BankRuleMatcher {
public:
    static constexpr qsizetype kMostPatternLength = 500;
    // Backtracking steps a regex may take on one text: far above what a pattern for a
    // description needs, and reached at once by one that backtracks without end.
    static constexpr int kMatchLimit = 100'000;

    explicit BankRuleMatcher(const QList<BankCategoryRule>& rules);

    // Why a pattern of that type would match nothing, for the person typing it: a
    // regex too long, or one that does not compile; none when it is sound.
    static std::optional<QString> patternProblem(RuleMatchType type, const QString& pattern);

    // Whether the rule at that place of the list applies to the text.
    bool matches(qsizetype rule, const QString& text) const;
    // The same, the text lower-cased once by a caller that tries several rules on it.
    bool matches(qsizetype rule, const QString& text, const QString& lowered) const;
    // The place of the first rule of the list that applies to the text; none.
    std::optional<qsizetype> firstMatch(const QString& text) const;

private:
    struct Prepared {
        RuleMatchType type;
        QString lowered; // contains and startsWith
        std::optional<QRegularExpression> expression; // regex; none when it matches nothing
        QString pattern;
    };

    bool applies(const Prepared& rule, const QString& text, const QString& lowered) const;
    static QRegularExpression compiled(const QString& pattern);

    std::vector<Prepared> rules_;
    mutable QSet<QString> reported_; // patterns named in the crash log by this pass
};

} // namespace ravelin
