#include "utils/money_text.h"

#include <QLocale>

namespace ravelin::money {

namespace {

// Whole pounds (grouped or not) and two digits of pence, from whole pence so no
// binary fraction shows through.
QString written(qint64 pence, bool grouped)
{
    const bool negative = pence < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(pence) : static_cast<quint64>(pence);
    const quint64 whole = magnitude / 100;
    const QString wholeText = grouped ? QLocale(QLocale::English, QLocale::UnitedKingdom).toString(whole)
                                      : QString::number(whole);
    return (negative ? QStringLiteral("-") : QString()) + wholeText + QLatin1Char('.')
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QString total(qint64 pence) { return QStringLiteral("£") + written(pence, true); }

QString pounds(qint64 pence) { return QStringLiteral("£") + written(pence, false); }

QString decimals(qint64 pence) { return written(pence, false); }

QString takenOff(const QString& money) { return QStringLiteral("\u2212") + money; }

QString plainNumber(double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); }

} // namespace ravelin::money
