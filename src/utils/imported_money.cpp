/*
 * Reads an amount of pounds from outside text in three steps: drop currency marks and blanks,
 * check the shape, then convert to an exact decimal. A separate step turns such an amount into
 * whole pence when it has no smaller fraction.
 */
#include "utils/imported_money.h"

#include <QRegularExpression>

namespace ravelin::imported_money {

namespace {

Reading refusedAmount(QStringView cell, const QString& why)
{
    return {std::nullopt, QStringLiteral("\"") + cell.trimmed().toString() + QStringLiteral("\" is not an amount") + why};
}

} // namespace

Reading read(QStringView cell)
{
    QString text = cell.toString();
    text.remove(QStringLiteral("£"));
    text.remove(QStringLiteral("GBP"), Qt::CaseInsensitive);
    text.removeIf([](QChar c) { return c.isSpace(); });
    if (text.isEmpty())
        return {};
    QString sign;
    if (text.startsWith(u'-') || text.startsWith(u'\u2212')) {
        sign = QStringLiteral("-");
        text.remove(0, 1);
    }
    static const QRegularExpression amount(QStringLiteral(R"(^(?:(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.\d+)?|\.\d+)$)"));
    if (!amount.match(text).hasMatch()) {
        if (text.contains(u','))
            return refusedAmount(cell, QStringLiteral(": a comma may only separate thousands, in groups of three before "
                                                      "the point (1,250.00)."));
        return refusedAmount(cell, QStringLiteral("."));
    }
    // Safe to drop only now that the pattern has checked the grouping; earlier, "12,50" would have
    // become 1250.
    text.remove(u',');
    const std::optional<ExactDecimal> value = readExactDecimal(sign + text);
    if (!value)
        return refusedAmount(cell, QStringLiteral(": it is too large."));
    return {value, QString()};
}

std::optional<qint64> penceOf(const ExactDecimal& amount)
{
    // With three decimals the divisor is 1000 / 100 = 10: a numerator of 12505 leaves 5 and gives
    // none, 12500 leaves 0 and passes.
    if (amount.scale > 2 && amount.numerator % (amount.denominator() / 100) != 0)
        return std::nullopt;
    return amount.scaledTo(2);
}

} // namespace ravelin::imported_money
