#include "utils/suppliers/invoice_ref_pattern.h"

#include "platform/crash_log.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace ravelin {

std::optional<QRegularExpression> compileInvoiceRefPattern(const QString& typed)
{
    const QString pattern = typed.trimmed();
    if (pattern.isEmpty())
        return std::nullopt;
    QRegularExpression expression(pattern, kInvoiceRefPatternOptions);
    if (!expression.isValid())
        return std::nullopt;
    return expression;
}

bool findsInvoiceRef(const QRegularExpression& expression, const QString& text)
{
    const QRegularExpressionMatch match = expression.match(text);
    if (match.isValid() || !expression.isValid())
        return match.hasMatch();
    // A valid expression whose match is not valid ran into the engine's limits.
    static QMutex guard;
    static QSet<QString> logged;
    const QMutexLocker lock(&guard);
    if (!logged.contains(expression.pattern())) {
        logged.insert(expression.pattern());
        platform::CrashLog::breadcrumb(QStringLiteral("Invoice reference pattern ") + expression.pattern()
            + QStringLiteral(" reached the matching engine's limits; such texts count as not matched."));
    }
    return false;
}

std::optional<QString> suggestInvoiceRefPattern(const QStringList& invoiceNumbers, const QStringList& descriptions)
{
    if (invoiceNumbers.size() < 2)
        return std::nullopt;
    // The digits are 0-9 alone: another script's digit belongs to the prefix.
    const auto isAsciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto leadingNonDigits = [&isAsciiDigit](const QString& text) {
        qsizetype i = 0;
        while (i < text.size() && !isAsciiDigit(text[i]))
            ++i;
        return text.left(i);
    };
    QString prefix = leadingNonDigits(invoiceNumbers.first());
    for (const QString& number : invoiceNumbers) {
        const QString lead = leadingNonDigits(number);
        qsizetype common = 0;
        while (common < prefix.size() && common < lead.size() && prefix[common] == lead[common])
            ++common;
        prefix.truncate(common);
    }
    if (prefix.isEmpty())
        return std::nullopt;
    std::optional<qsizetype> length;
    bool sameLength = true;
    for (const QString& number : invoiceNumbers) {
        const QString digits = number.mid(prefix.size());
        if (!number.startsWith(prefix) || digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), isAsciiDigit))
            return std::nullopt;
        if (length && *length != digits.size())
            sameLength = false;
        length = digits.size();
    }
    const QString pattern = QRegularExpression::escape(prefix)
        + (sameLength ? QStringLiteral("\\d{%1}").arg(*length) : QStringLiteral("\\d+"));
    const QRegularExpression compiled(pattern, QRegularExpression::CaseInsensitiveOption);
    for (const QString& description : descriptions) {
        if (findsInvoiceRef(compiled, description))
            return pattern;
    }
    return std::nullopt;
}

} // namespace ravelin
