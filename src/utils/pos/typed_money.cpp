/*
 * Turns typed text into whole pence using integers only, so no rounding can creep in. read strips
 * the text, splits it into whole and decimal digits, checks both, and has wholePounds convert the
 * first. The first check that fails decides the message, so their order matters.
 */
#include "utils/pos/typed_money.h"

#include <QRegularExpression>

namespace ravelin::typed_money {

namespace {

QString notAnAmount() { return QStringLiteral("Not an amount — type pounds and pence, such as 12.50."); }

// The value of a run of ASCII digits, or none past the most whole pounds.
std::optional<qint64> wholePounds(const QString& digits)
{
    qint64 value = 0;
    int significant = 0;
    for (const QChar c : digits) {
        // Leading zeros are not counted, so "00000012" is 12. Stopping after seven significant
        // digits also keeps the value from overflowing.
        if (value > 0 || c != QLatin1Char('0'))
            ++significant;
        if (significant > kMostWholeDigits)
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

QString aboveMostMessage() { return QStringLiteral("Too large — the till takes at most £1,000,000.00."); }

Reading read(const QString& text)
{
    QString cleaned = text.trimmed();
    if (cleaned.isEmpty())
        return {};
    if (cleaned.startsWith(QStringLiteral("£")))
        cleaned = cleaned.mid(1).trimmed();
    if (cleaned.startsWith(QLatin1Char('-')) || cleaned.startsWith(QStringLiteral("\u2212")))
        return Reading::refused(QStringLiteral("An amount cannot be below £0.00."));

    // \z matches only at the very end, where $ would also accept a final line break. The classes
    // allow ASCII digits only, which the subtraction in wholePounds relies on.
    static const QRegularExpression decimalComma(QStringLiteral("^([0-9]+),([0-9]{1,2})\\z"));
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}([, ][0-9]{3})+\\z"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]*\\z"));

    QString whole = cleaned;
    QString decimals;
    // "20,50" is split here into 20 and 50, while "1,234" has three digits after its comma and
    // goes on to the grouping check as 1234.
    const QRegularExpressionMatch comma = decimalComma.match(cleaned);
    if (comma.hasMatch()) {
        whole = comma.captured(1);
        decimals = comma.captured(2);
    } else {
        const qsizetype point = cleaned.indexOf(QLatin1Char('.'));
        if (point >= 0) {
            whole = cleaned.left(point);
            decimals = cleaned.mid(point + 1);
            if (!digits.match(decimals).hasMatch())
                return Reading::refused(notAnAmount());
        }
    }
    if (grouped.match(whole).hasMatch())
        whole.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    else if (!digits.match(whole).hasMatch())
        return Reading::refused(notAnAmount());
    // Refuses a lone "£" or point; ".5" passes and means 50 pence.
    if (whole.isEmpty() && decimals.isEmpty())
        return Reading::refused(notAnAmount());
    if (decimals.size() > 2)
        return Reading::refused(QStringLiteral("Use at most two digits after the point."));

    const std::optional<qint64> pounds = wholePounds(whole);
    if (!pounds)
        return Reading::refused(aboveMostMessage());
    // Padding makes one decimal count as tens: "5" becomes "500", then "50", so 12.5 gives 1250.
    const qint64 pence = *pounds * 100 + (decimals + QStringLiteral("00")).left(2).toLongLong();
    // Seven digits can reach 9,999,999 pounds, so the exact limit still has to be checked.
    if (pence > kMostPence)
        return Reading::refused(aboveMostMessage());
    return Reading::amount(pence);
}

} // namespace ravelin::typed_money
