#include "utils/suppliers/accounts_cells.h"

#include "platform/whole_number.h"

#include <QLocale>

#include <cmath>

namespace ravelin {

namespace {

QString grouped(qint64 value) { return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(value); }

} // namespace

QString accountsMoneyCell(std::optional<double> amount, const QString& currency)
{
    if (!amount || std::isnan(*amount))
        return QStringLiteral("\u2014");
    const QString prefix = currency == QLatin1String("GBP") ? QStringLiteral("\u00A3") : currency + QLatin1Char(' ');
    const qint64 whole = platform::clampedWhole<qint64>(
        std::round(std::abs(*amount)), 0, platform::kLargestExactWhole, 0);
    const QString text = prefix + grouped(whole);
    return *amount < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString accountsCountCell(std::optional<qint64> count)
{
    return count ? grouped(*count) : QStringLiteral("\u2014");
}

} // namespace ravelin
