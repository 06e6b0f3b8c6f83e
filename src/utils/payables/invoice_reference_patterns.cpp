/*
 * Compiles one supplier's reference patterns up front, then tries them in order on each bank
 * description until one matches. Patterns that are too long or invalid are dropped in the
 * constructor, while reaching a matching limit costs a pattern only that description. `find` is
 * const but sets a pattern's `reported` mark, so calls on one finder from several threads would
 * need a lock.
 */
#include "utils/payables/invoice_reference_patterns.h"

#include "platform/crash_log.h"

namespace ravelin {

InvoiceReferenceFinder::InvoiceReferenceFinder(const QString& supplierId, const QStringList& patterns)
    : supplierId_(supplierId)
{
    for (const QString& pattern : patterns) {
        // Measured on the supplier's own text, before the limit prefix is added; exactly 500
        // characters are accepted.
        if (pattern.size() > kMostPatternLength) {
            platform::CrashLog::breadcrumb(QStringLiteral("Supplier %1: an invoice reference pattern is longer than %2 "
                                                          "characters, so it is passed over.")
                                               .arg(supplierId)
                                               .arg(kMostPatternLength));
            continue;
        }
        // The limit goes first, where the engine takes such settings; a pattern can only
        // lower it.
        QRegularExpression expression(
            QStringLiteral("(*LIMIT_MATCH=%1)").arg(kMatchLimit) + pattern, QRegularExpression::CaseInsensitiveOption);
        if (!expression.isValid()) {
            platform::CrashLog::breadcrumb(QStringLiteral("Supplier %1: the invoice reference pattern %2 is not a valid "
                                                          "expression (%3), so it is passed over.")
                                               .arg(supplierId, pattern, expression.errorString()));
            continue;
        }
        // Compiles the expression now rather than during the pass over the descriptions.
        expression.optimize();
        // Keeps the pattern without the prefix, so the log names it as the supplier record has it.
        expressions_.push_back({pattern, std::move(expression)});
    }
}

std::optional<QString> InvoiceReferenceFinder::find(const QString& description) const
{
    for (const Prepared& prepared : expressions_) {
        const QRegularExpressionMatch match = prepared.expression.match(description);
        // An invalid result means matching was broken off, not that nothing was found. `hasMatch`
        // is false in both cases, so this test has to come first.
        if (!match.isValid()) {
            if (!prepared.reported) {
                prepared.reported = true;
                platform::CrashLog::breadcrumb(QStringLiteral("Supplier %1: the invoice reference pattern %2 reached the "
                                                              "matching engine's limits on a description; such "
                                                              "descriptions count as not matched.")
                                                   .arg(supplierId_, prepared.pattern));
            }
            continue;
        }
        if (match.hasMatch())
            return match.captured(0);
    }
    return std::nullopt;
}

} // namespace ravelin
