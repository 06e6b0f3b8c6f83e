#include "screens/pricing/price_label_rows.h"

#include "utils/money_text.h"
#include "utils/pence.h"

#include <QLocale>

#include <algorithm>

namespace ravelin::pricing {

PriceChangeText priceChangeText(double oldPrice, double newPrice)
{
    const qint64 before = pence::fromPounds(oldPrice);
    const qint64 after = pence::fromPounds(newPrice);
    const bool rise = after > before;
    return {money::pounds(before) + QStringLiteral(" \u2192 ") + money::pounds(after),
        QStringLiteral("(") + (rise ? QStringLiteral("+") : QString()) + money::pounds(std::abs(after - before))
            + QStringLiteral(")"),
        rise};
}

QString labelTitle(const PriceLabelChange& change)
{
    if (change.variantTitle && !change.variantTitle->isEmpty() && *change.variantTitle != QLatin1String("Default Title"))
        return change.productName + QStringLiteral(" \u00b7 ") + *change.variantTitle;
    return change.productName;
}

QString modeLabel(PriceUpdateMode mode)
{
    return mode == PriceUpdateMode::compareAtRrp ? QStringLiteral("Compare at RRP") : QStringLiteral("Sell at RRP");
}

QString labelDate(const std::optional<QDateTime>& at)
{
    if (!at || !at->isValid())
        return QStringLiteral("\u2014");
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(at->date(), QStringLiteral("d MMM yyyy"));
}

QList<PriceLabelChange> pendingEntries(const QList<PriceLabelChange>& queue)
{
    QList<PriceLabelChange> pending;
    for (const PriceLabelChange& change : queue) {
        if (change.labelStatus != PriceLabelStatus::acknowledged)
            pending.append(change);
    }
    std::stable_sort(pending.begin(), pending.end(), [](const PriceLabelChange& a, const PriceLabelChange& b) {
        if (a.isNewProduct != b.isNewProduct)
            return a.isNewProduct;
        return a.changedAt > b.changedAt;
    });
    return pending;
}

QString pendingSummary(const QList<PriceLabelChange>& pending)
{
    const auto newProducts = std::count_if(
        pending.begin(), pending.end(), [](const PriceLabelChange& change) { return change.isNewProduct; });
    const auto changes = pending.size() - newProducts;
    QStringList parts;
    if (newProducts > 0)
        parts.append(QString::number(newProducts) + (newProducts == 1 ? " new product" : " new products"));
    if (changes > 0)
        parts.append(QString::number(changes) + (changes == 1 ? " price change" : " price changes"));
    return parts.join(QStringLiteral(" \u00b7 "));
}

QList<ArchivedRow> archivedRows(const QList<PriceLabelChange>& queue)
{
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    QStringList months;
    QList<QList<PriceLabelChange>> groups;
    for (const PriceLabelChange& change : queue) {
        if (change.labelStatus != PriceLabelStatus::acknowledged)
            continue;
        const QString month = english.toString(change.changedAt.date(), QStringLiteral("MMMM yyyy"));
        auto at = months.indexOf(month);
        if (at < 0) {
            months.append(month);
            groups.append(QList<PriceLabelChange>());
            at = months.size() - 1;
        }
        groups[at].append(change);
    }
    QList<ArchivedRow> rows;
    for (qsizetype i = 0; i < months.size(); ++i) {
        rows.append(ArchivedRow{months[i], std::nullopt});
        for (const PriceLabelChange& change : groups[i])
            rows.append(ArchivedRow{months[i], change});
    }
    return rows;
}

} // namespace ravelin::pricing
