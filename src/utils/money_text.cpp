#include "utils/money_text.h"

#include "utils/pence.h"

#include <QLocale>

#include <cmath>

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

QString grouped(qint64 pence)
{
    const QString amount = written(pence, true);
    return pence < 0 ? QStringLiteral("-£") + amount.mid(1) : QStringLiteral("£") + amount;
}

QString signedGrouped(qint64 pence) { return pence < 0 ? grouped(pence) : QStringLiteral("+") + grouped(pence); }

QString pounds(qint64 pence) { return QStringLiteral("£") + written(pence, false); }

QString decimals(qint64 pence) { return written(pence, false); }

QString takenOff(const QString& money) { return QStringLiteral("\u2212") + money; }

QString plainNumber(double value) { return QString::number(value, 'f', QLocale::FloatingPointShortest); }

QString fixed(double value, int decimals)
{
    const int places = std::clamp(decimals, 0, 6);
    const qint64 scale = qint64(std::pow(10, places));
    const qint64 units = pence::rounded(value * double(scale));
    const quint64 magnitude = units < 0 ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
    QString text = QString::number(magnitude / quint64(scale));
    if (places > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % quint64(scale), places, 10, QLatin1Char('0'));
    return units < 0 ? QStringLiteral("-") + text : text;
}

} // namespace ravelin::money
