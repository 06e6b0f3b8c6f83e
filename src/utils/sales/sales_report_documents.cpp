#include "utils/sales/sales_report_documents.h"

#include "utils/export_service/document_formats.h"
#include "utils/money_text.h"
#include "utils/pence.h"

namespace ravelin {

namespace {

CsvCell twoDecimals(double value) { return CsvCell(money::fixed(value, 2)); }

} // namespace

QString salesMoney(double pounds) { return money::pounds(pence::fromPounds(pounds)); }

QString salesMargin(const SalesGroup& group) { return money::fixed(group.grossMarginPct() * 100, 1) + u'%'; }

QList<CsvRow> buildSalesReportCsv(const QList<SalesGroup>& groups, const QString& dimensionLabel, bool withSku)
{
    CsvRow heading{dimensionLabel};
    if (withSku)
        heading.append("SKU");
    heading += CsvRow{"Units", "Orders", "Revenue (inc VAT)", "Revenue (ex VAT)", "Discounts", "Cost", "Gross Profit",
        "Margin %", "Avg Unit Price", "Avg Order Value"};
    QList<CsvRow> rows{heading};
    for (const SalesGroup& group : groups) {
        CsvRow row{CsvCell::outside(group.label)};
        if (withSku)
            row.append(CsvCell::outside(group.subLabel.value_or(QString())));
        const double unitPrice = group.units >= 1 ? group.revenue / double(group.units) : 0;
        row += CsvRow{group.units, group.orderCount(), twoDecimals(group.revenue), twoDecimals(group.revenueExVat()),
            twoDecimals(group.discounts), twoDecimals(group.cost), twoDecimals(group.grossProfit()),
            CsvCell(money::fixed(group.grossMarginPct() * 100, 1)), twoDecimals(unitPrice),
            twoDecimals(group.averageOrderValue())};
        rows.append(row);
    }
    return rows;
}

QString salesReportFileName(SalesDimension dimension, const QDate& from, const QDate& to, const QString& extension)
{
    return QStringLiteral("sales_") + salesDimensionName(dimension) + u'_' + isoDay(from) + QStringLiteral("_to_")
        + isoDay(to) + extension;
}

} // namespace ravelin
