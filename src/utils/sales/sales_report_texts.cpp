#include "utils/sales/sales_report_texts.h"

#include "utils/money_text.h"
#include "utils/pence.h"

#include <QLocale>
#include <QStringList>

#include <array>

namespace ravelin {

namespace {

const QLocale& reportLocale()
{
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    return english;
}

QString bucketDay(const QDate& day) { return reportLocale().toString(day, QStringLiteral("ddd d MMM")); }

} // namespace

QString reportMoney(double pounds) { return money::grouped(pence::fromPounds(pounds)); }

QString reportMoney0(double pounds) { return money::wholeGrouped(pence::fromPounds(pounds)); }

QString reportDate(const QDate& day) { return reportLocale().toString(day, QStringLiteral("d MMM yyyy")); }

QString reportRangeText(const DateRange& range)
{
    return reportDate(range.first) + QStringLiteral(" \u2013 ") + reportDate(range.last);
}

QString groupingAdjective(SalesGrouping grouping)
{
    static const std::array<const char*, 3> words = {"daily", "weekly", "monthly"};
    return QString::fromLatin1(words[static_cast<size_t>(grouping)]);
}

QString bucketTick(const QString& key, SalesGrouping grouping)
{
    const QDate day = QDate::fromString(key, Qt::ISODate);
    if (!day.isValid())
        return {};
    if (grouping == SalesGrouping::month)
        return reportLocale().toString(day, QStringLiteral("MMM")).left(1);
    return QString::number(day.day());
}

QString bucketLabel(const QString& key, SalesGrouping grouping)
{
    const QDate day = QDate::fromString(key, Qt::ISODate);
    if (!day.isValid())
        return key;
    switch (grouping) {
    case SalesGrouping::month:
        return reportLocale().toString(day, QStringLiteral("MMM yyyy"));
    case SalesGrouping::week:
        return QStringLiteral("Week of ") + bucketDay(day);
    case SalesGrouping::day:
        break;
    }
    return bucketDay(day);
}

QString revenueStreamLabel(RevenueStream stream)
{
    static const std::array<const char*, 3> labels = {"Shop", "Bar", "Online"};
    return QString::fromLatin1(labels[static_cast<size_t>(stream)]);
}

QString summariseFilter(const SalesReportFilter& filter)
{
    QStringList parts;
    if (!filter.streams.isEmpty()) {
        QStringList labels;
        for (const RevenueStream stream : filter.streams)
            labels.append(revenueStreamLabel(stream));
        parts.append(QStringLiteral("channels ") + labels.join(u'/'));
    }
    if (!filter.salespeople.isEmpty())
        parts.append(QStringLiteral("staff ") + filter.salespeople.join(u'/'));
    if (!filter.productTypes.isEmpty())
        parts.append(QStringLiteral("categories ") + filter.productTypes.join(u'/'));
    if (!filter.vendors.isEmpty())
        parts.append(QStringLiteral("vendors ") + filter.vendors.join(u'/'));
    if (const QString search = filter.trimmedSearch(); !search.isEmpty())
        parts.append(QStringLiteral("search \"") + search + u'"');
    if (filter.fulfilledOnly == true)
        parts.append(QStringLiteral("fulfilled only"));
    if (filter.excludeRefunded)
        parts.append(QStringLiteral("excluding refunded"));
    return parts.join(QStringLiteral(", "));
}

QString salesReportEmailSubject(SalesDimension dimension, const DateRange& range)
{
    return QStringLiteral("Sales report by ") + salesDimensionLabel(dimension) + QStringLiteral(" \u2014 ")
        + reportDate(range.first) + QStringLiteral(" to ") + reportDate(range.last);
}

QString salesReportEmailBody(SalesDimension dimension, const DateRange& range, const SalesReport& report)
{
    return QStringList{QStringLiteral("The sales report is attached."), QString(),
        QStringLiteral("Period: ") + reportRangeText(range),
        QStringLiteral("Breakdown: by ") + salesDimensionLabel(dimension),
        QStringLiteral("Revenue (inc VAT): ") + money::grouped(report.totals.revenuePence),
        QStringLiteral("Units: ") + QString::number(report.totals.units) + QStringLiteral("   Orders: ")
            + QString::number(report.totals.orderCount())}
        .join(u'\n');
}

} // namespace ravelin
