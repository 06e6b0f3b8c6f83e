/*
 * Lays out sales figures that are already worked out, as a PDF or as CSV rows, and names the file
 * they go in. The PDF route fetches the theme, hands copies of its inputs to a background task,
 * and there builds one flowing body of title, totals band, notes and table that is then rendered
 * to bytes. The CSV route runs directly and returns rows of cells for the caller to write out.
 * Both take the groups in the order given, without sorting or filtering them.
 */
#include "utils/sales/sales_report_documents.h"

#include "platform/background.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/document_styles.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"
#include "utils/money_text.h"
#include "utils/pence.h"

namespace ravelin {

namespace {

CsvCell twoDecimals(double value) { return CsvCell(money::fixed(value, 2)); }

const PageFormat kSalesPage{pageFormats::a4Portrait.size, {28, 28, 28, 28}};
const QColor kLightGrey(0xF5, 0xF5, 0xF5);

// One figure of the totals band: its label over its value.
PdfColumn totalCell(const QString& label, const QString& value, const PdfTheme& theme)
{
    PdfColumn cell;
    cell.text(label, theme.font(PdfFace::regular, 8), Qt::AlignLeft, kDocumentDarkGrey);
    cell.space(2);
    cell.text(value, theme.font(PdfFace::bold, 12));
    return cell;
}

// The shares are relative widths that add up to 9.7, not to 1, so the label column takes 3.4 of
// 9.7, about 35%. Each row must list its cells in the same order as these headings.
PdfTable salesTable(const QList<SalesGroup>& groups, const QString& dimensionLabel, const PdfTheme& theme)
{
    PdfTable table;
    table.style = ruledTableStyle(theme);
    table.style.padding = PdfInsets(5);
    table.style.headingFill = QColor(0xEE, 0xEE, 0xEE);
    const std::pair<QString, double> columns[] = {{dimensionLabel, 3.4}, {QStringLiteral("Units"), 0.8},
        {QStringLiteral("Orders"), 0.8}, {QStringLiteral("Revenue"), 1.3}, {QStringLiteral("Cost"), 1.2},
        {QStringLiteral("Gross Profit"), 1.3}, {QStringLiteral("Margin"), 0.9}};
    for (const auto& [heading, share] : columns) {
        // Read before the column is appended, so the list is empty for the first column alone: the
        // label goes left and the figures right.
        const Qt::Alignment side = table.columns.isEmpty() ? Qt::AlignLeft : Qt::AlignRight;
        table.columns.append(PdfTableColumn::share(heading, share).aligned(side, side));
    }
    table.rows.reserve(groups.size());
    for (const SalesGroup& group : groups) {
        QString label = group.label;
        // A missing sub-label and an empty one are treated alike, so neither leaves a blank second
        // line in the cell.
        if (group.subLabel && !group.subLabel->isEmpty())
            label += u'\n' + *group.subLabel;
        table.rows.append({label, QString::number(group.units), QString::number(group.orderCount()),
            salesMoney(group.revenue()), salesMoney(group.cost()), salesMoney(group.grossProfit()), salesMargin(group)});
    }
    return table;
}

QByteArray salesPdf(const QList<SalesGroup>& groups, const QString& dimensionLabel, const QString& filterSummary,
    const QDate& from, const QDate& to, const SalesReport& report, const QDate& generatedOn, const PdfTheme& theme)
{
    PdfColumn body;
    body.text(QStringLiteral("Sales Report"), theme.font(PdfFace::bold, 20));
    body.space(2);
    body.text(shortDate(from) + QStringLiteral(" \u2013 ") + shortDate(to) + QStringLiteral("  \u00b7  by ") + dimensionLabel,
        theme.font(PdfFace::regular, 11), Qt::AlignLeft, kDocumentDarkGrey);
    if (!filterSummary.isEmpty()) {
        body.space(2);
        body.text(QStringLiteral("Filters: ") + filterSummary, theme.font(PdfFace::regular, 9), Qt::AlignLeft, kDocumentGrey);
    }
    body.space(12);
    // The band shows the report's own totals, not a sum over the groups passed in, so it does not
    // depend on which rows the table holds.
    const SalesGroup& totals = report.totals;
    PdfColumn band;
    band.beside({{totalCell(QStringLiteral("Units"), QString::number(totals.units), theme)},
        {totalCell(QStringLiteral("Orders"), QString::number(totals.orderCount()), theme)},
        {totalCell(QStringLiteral("Revenue (inc VAT)"), salesMoney(totals.revenue()), theme)},
        {totalCell(QStringLiteral("Gross Profit"), salesMoney(totals.grossProfit()), theme)},
        {totalCell(QStringLiteral("Margin"), salesMargin(totals), theme)}});
    PdfFrame bandFrame{0, Qt::transparent, 4, 10};
    bandFrame.fill = kLightGrey;
    body.group(std::move(band), bandFrame);
    QStringList extras;
    // Compared in pence, so a sub-penny remainder does not print "£0.00".
    if (report.giftCardsSoldPence > 0) {
        extras.append(QStringLiteral("Gift cards sold ") + salesMoney(report.giftCardsSold())
            + QStringLiteral(" (excluded from revenue \u2014 a liability until redeemed)"));
    }
    if (report.refundedInPeriodPence > 0)
        extras.append(QStringLiteral("Refunded in period ") + salesMoney(report.refundedInPeriod()));
    // With neither gift cards nor refunds to mention, the gap is left out along with the line.
    if (!extras.isEmpty()) {
        body.space(6);
        body.text(extras.join(QStringLiteral("  \u00b7  ")), theme.font(PdfFace::regular, 9), Qt::AlignLeft, kDocumentDarkGrey);
    }
    body.space(14);
    body.table(salesTable(groups, dimensionLabel, theme));
    body.space(10);
    body.text(QStringLiteral("Revenue is VAT-inclusive and net of discounts. Cost and gross profit are ex-VAT. Generated ")
            + shortDate(generatedOn) + u'.',
        theme.font(PdfFace::regular, 8), Qt::AlignLeft, kDocumentGrey);

    PdfFlow flow{kSalesPage, kSalesPage.margins, std::move(body), {}, {}, 0};
    const QString continued = QStringLiteral("Sales by ") + dimensionLabel + QStringLiteral(" (cont.)");
    // Page 1 gets an empty header because the body opens with its own title there. The theme is
    // held by reference, so the header can only be called while the theme lives; rendering before
    // salesPdf returns keeps to that.
    flow.header = [continued, &theme](const PdfPageNumber& number) {
        PdfColumn header;
        if (number.page > 1) {
            header.text(continued, theme.font(PdfFace::regular, 10), Qt::AlignLeft, kDocumentGrey);
            header.space(8);
        }
        return header;
    };
    PdfDocument document;
    document.addFlow(std::move(flow));
    return document.pdf();
}

} // namespace

// Goes through pence first, so the amount is rounded to a whole number of pence before it is
// turned into text.
QString salesMoney(double pounds) { return money::pounds(pence::fromPounds(pounds)); }

// The group's margin is a fraction despite its name: 0.425 becomes 42.5%.
QString salesMargin(const SalesGroup& group) { return money::fixed(group.grossMarginPct() * 100, 1) + u'%'; }

// The arguments are taken by value because a coroutine can outlive the caller's variables once it
// suspends; references could then dangle.
QCoro::Task<QByteArray> buildSalesReportPdf(QList<SalesGroup> groups, QString dimensionLabel, QString filterSummary,
    QDate from, QDate to, SalesReport report, QDate generatedOn)
{
    const PdfTheme theme = pdfTheme();
    // The task owns everything it reads, theme included, and shares no data with the caller while
    // it runs.
    auto build = [groups = std::move(groups), dimensionLabel = std::move(dimensionLabel),
                     filterSummary = std::move(filterSummary), from, to, report = std::move(report), generatedOn, theme] {
        return salesPdf(groups, dimensionLabel, filterSummary, from, to, report, generatedOn, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

// Rows have 11 cells, or 12 with the SKU, which sits second. The heading and the data rows test
// the same flag, so a column added to one must be added to the other at the same place. With no
// groups, only the heading row is returned.
QList<CsvRow> buildSalesReportCsv(const QList<SalesGroup>& groups, const QString& dimensionLabel, bool withSku)
{
    CsvRow heading{dimensionLabel};
    if (withSku)
        heading.append("SKU");
    heading += CsvRow{"Units", "Orders", "Revenue (inc VAT)", "Revenue (ex VAT)", "Discounts", "Cost", "Gross Profit",
        "Margin %", "Avg Unit Price", "Avg Order Value"};
    QList<CsvRow> rows{heading};
    for (const SalesGroup& group : groups) {
        // Labels and SKUs are data rather than fixed text, so they are made through
        // CsvCell::outside, unlike the figures.
        CsvRow row{CsvCell::outside(group.label)};
        if (withSku)
            row.append(CsvCell::outside(group.subLabel.value_or(QString())));
        // Averages the VAT-inclusive revenue: £10 over 3 units gives 3.33. Below one unit the
        // price is 0, which also avoids dividing by zero.
        const double unitPrice = group.units >= 1 ? group.revenue() / double(group.units) : 0;
        row += CsvRow{group.units, group.orderCount(), twoDecimals(group.revenue()), twoDecimals(group.revenueExVat()),
            twoDecimals(group.discounts()), twoDecimals(group.cost()), twoDecimals(group.grossProfit()),
            CsvCell(money::fixed(group.grossMarginPct() * 100, 1)), twoDecimals(unitPrice),
            twoDecimals(group.averageOrderValue())};
        rows.append(row);
    }
    return rows;
}

// The extension is appended as given, so the caller must include its dot.
QString salesReportFileName(SalesDimension dimension, const QDate& from, const QDate& to, const QString& extension)
{
    return QStringLiteral("sales_") + salesDimensionName(dimension) + u'_' + isoDay(from) + QStringLiteral("_to_")
        + isoDay(to) + extension;
}

} // namespace ravelin
