/*
 * Turns one stock take into a printable PDF report and sets the report's order, wording and file
 * name. buildStockTakePdf takes the session, items and summary by value and moves them into a
 * background job, which runs stockTakePdf. That groups the items once, then builds the body from
 * top to bottom: summary, applied corrections, open differences, number still pending. The Diff
 * column and the sort by size both use differenceOf, so they agree.
 */
#include "utils/stock/stock_take_report.h"

#include "platform/background.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/document_styles.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"
#include "utils/export_service/safe_file_name.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <algorithm>
#include <cstdlib>

namespace ravelin {

namespace {

// Negative when fewer were counted than expected: 12 expected and 9 counted give -3. An item
// without a count gives 0, the same as an exact count.
qint64 differenceOf(const StockTakeItem& item) { return item.countedQty ? *item.countedQty - item.expectedQty : 0; }

// Taken off all four sides of the page, so an A4 sheet 595 pt wide leaves about 531 pt for the
// columns of a table.
constexpr double kMargin = 32;
const QString kDash = QStringLiteral("\u2014");

QString units(qint64 quantity) { return groupedWhole(quantity) + QStringLiteral(" units"); }

// Zero gets a plus as well; a negative quantity gets no prefix here and relies on groupedWhole for
// its minus.
QString signedUnits(qint64 quantity) { return (quantity >= 0 ? QStringLiteral("+") : QString()) + units(quantity); }

QString retail(double pounds) { return money::grouped(pence::fromPounds(pounds)); }

QString optionalRetail(const std::optional<double>& pounds) { return pounds ? retail(*pounds) : kDash; }

QString plainPrice(const std::optional<double>& pounds)
{
    return pounds ? money::pounds(pence::fromPounds(*pounds)) : kDash;
}

PdfColumn summaryBlock(const StockTakeSummary& summary, bool showCost, const PdfTheme& theme)
{
    PdfTable table;
    table.style = ruledTableStyle(theme);
    table.columns = {PdfTableColumn::fixed(QStringLiteral("Inventory type"), 90),
        PdfTableColumn::fixed(QStringLiteral("Quantity"), 82), PdfTableColumn::fixed(QStringLiteral("Retail value"), 82)};
    if (showCost)
        table.columns.append(PdfTableColumn::fixed(QStringLiteral("Cost"), 82));
    // Cells must match the columns in number and order, so the same flag that leaves out the Cost
    // column drops the cost cell.
    const auto row = [showCost](QString type, QString quantity, QString value, QString cost) {
        QStringList cells{std::move(type), std::move(quantity), std::move(value)};
        if (showCost)
            cells.append(std::move(cost));
        return cells;
    };
    table.rows = {
        row(QStringLiteral("Actual stock"), units(summary.actualQty), retail(summary.actualRetail),
            optionalRetail(summary.actualCost)),
        row(QStringLiteral("Shopify stock"), units(summary.shopifyQty), retail(summary.shopifyRetail),
            optionalRetail(summary.shopifyCost)),
        row(QStringLiteral("Committed stock"), units(summary.committedQty), retail(summary.committedRetail), kDash),
        row(QStringLiteral("Difference"), signedUnits(summary.differenceQty),
            money::signedGrouped(pence::fromPounds(summary.differenceRetail)),
            summary.differenceCost ? money::signedGrouped(pence::fromPounds(*summary.differenceCost)) : kDash),
    };
    PdfColumn block;
    block.text(QStringLiteral("Inventory Summary"), theme.font(PdfFace::bold, 11));
    block.space(4);
    block.table(std::move(table));
    block.space(4);
    block.text(groupedWhole(summary.variantsInventoried) + QStringLiteral(" variants inventoried \u00b7 ")
            + groupedWhole(summary.variantsUpdated) + QStringLiteral(" updated"),
        theme.font(PdfFace::regular, 9));
    return block;
}

PdfTable itemTable(const QList<const StockTakeItem*>& items, const QString& countHeading, bool showCostAndPrice,
    const PdfTheme& theme)
{
    PdfTable table;
    table.style = ruledTableStyle(theme);
    // The fixed widths add up to 224 pt, or 328 pt with price and cost, and must leave room for
    // the product title within the 531 pt between the margins.
    table.columns = {PdfTableColumn::fixed(QStringLiteral("#"), 24), PdfTableColumn::share(QStringLiteral("Product")),
        PdfTableColumn::fixed(QStringLiteral("SKU"), 64), PdfTableColumn::fixed(QStringLiteral("Expected"), 48),
        PdfTableColumn::fixed(countHeading, 52), PdfTableColumn::fixed(QStringLiteral("Diff"), 36)};
    if (showCostAndPrice) {
        table.columns += {PdfTableColumn::fixed(QStringLiteral("Price"), 52), PdfTableColumn::fixed(QStringLiteral("Cost"), 52)};
    }
    table.rows.reserve(items.size());
    // Numbers the rows of this table only, so the applied and the remaining items each start at 1.
    qint64 position = 0;
    for (const StockTakeItem* item : items) {
        // Six cells in the order of the six columns, plus two more below under the same flag as
        // their headings. An item without a count shows a dash for the count but a difference of
        // 0; a missing SKU is left blank.
        QStringList cells{QString::number(++position), itemLabel(item->productTitle, item->variantTitle),
            item->sku.value_or(QString()), QString::number(item->expectedQty),
            item->countedQty ? QString::number(*item->countedQty) : kDash, signedWhole(differenceOf(*item))};
        if (showCostAndPrice)
            cells += {plainPrice(item->retailPrice), plainPrice(item->unitCost)};
        table.rows.append(std::move(cells));
    }
    return table;
}

PdfColumn reportHeader(const StockTakeSession& session, const PdfTheme& theme)
{
    const QFont plain = theme.font(PdfFace::regular, 10);
    PdfColumn header;
    header.text(QStringLiteral("Ravelin \u2014 Stock Take Report"), theme.font(PdfFace::bold, 14));
    header.space(4);
    // The day is the local one, as in the file name, so a count started shortly after midnight
    // carries the same date in both.
    header.cells({PdfCell{QStringLiteral("Location: ") + session.locationName, plain},
                     PdfCell{QStringLiteral("Date: ") + shortDate(session.startedAt.toLocalTime().date()), plain,
                         Qt::black, 8}},
        0);
    header.text(QStringLiteral("Type: ") + stockTakeKindText(session), plain);
    header.text(QStringLiteral("Status: ") + storedName(session.status) + QStringLiteral("  |  ")
            + QString::number(session.countedItemCount) + u'/' + QString::number(session.totalItemCount)
            + QStringLiteral(" items counted  |  ") + QString::number(session.appliedItemCount) + QStringLiteral(" applied"),
        plain);
    bandRule(header, 12);
    return header;
}

QByteArray stockTakePdf(const StockTakeSession& session, const StockTakeItems& items, bool showCostAndPrice,
    bool scanOrder, const std::optional<StockTakeSummary>& summary, const PdfTheme& theme)
{
    // The groups point into items, which must stay alive until the tables are built; itemTable
    // copies what it needs into strings, so the finished body no longer refers to them.
    const StockTakeReportGroups groups = StockTakeReportGroups::of(items, scanOrder);
    const QFont heading = theme.font(PdfFace::bold, 11);
    PdfColumn body;
    if (summary) {
        body.group(summaryBlock(*summary, showCostAndPrice, theme));
        body.space(16);
    }
    if (!groups.applied.isEmpty()) {
        body.text(QStringLiteral("Applied Corrections (%1)").arg(groups.applied.size()), heading);
        body.space(4);
        body.table(itemTable(groups.applied, QStringLiteral("Corrected"), showCostAndPrice, theme));
        body.space(16);
    }
    if (!groups.remaining.isEmpty()) {
        body.text(QStringLiteral("Remaining Discrepancies \u2014 Not Yet Applied (%1)").arg(groups.remaining.size()), heading);
        body.space(4);
        body.table(itemTable(groups.remaining, QStringLiteral("Counted"), showCostAndPrice, theme));
        body.space(16);
    }
    if (groups.notCounted > 0) {
        body.text(QString::number(groups.notCounted) + (groups.notCounted == 1 ? QStringLiteral(" item") : QStringLiteral(" items"))
                + QStringLiteral(" not yet counted."),
            theme.font(PdfFace::italic, 10), Qt::AlignLeft, kDocumentGrey);
    }
    return flowingPdf(PageFormat{pageFormats::a4Portrait.size, QMarginsF(kMargin, kMargin, kMargin, kMargin)},
        reportHeader(session, theme), std::move(body));
}

} // namespace

bool sortItems(const StockTakeItem& a, const StockTakeItem& b, bool scanOrder)
{
    if (scanOrder) {
        // With one count missing, the item without it comes first; with both missing neither does,
        // as std::sort needs for equal items. The test also guards the two dereferences below.
        if (!a.countedAt || !b.countedAt)
            return !a.countedAt && b.countedAt;
        return *a.countedAt < *b.countedAt;
    }
    // The sign is ignored: a shortage of 7 comes before a surplus of 5, and an item without a
    // count ranks with the zeros at the end.
    return std::llabs(differenceOf(a)) > std::llabs(differenceOf(b));
}

StockTakeReportGroups StockTakeReportGroups::of(const StockTakeItems& items, bool scanOrder)
{
    StockTakeReportGroups groups;
    for (const StockTakeItemRecord& record : items.records()) {
        const StockTakeItem& item = *record;
        // Tested first, so an item whose correction was applied is listed there whatever its
        // status and cannot appear among the remaining ones as well.
        if (item.correctionApplied)
            groups.applied.append(&item);
        else if (item.status == StockTakeItemStatus::counted && item.hasDiscrepancy())
            groups.remaining.append(&item);
        if (item.status == StockTakeItemStatus::pending)
            ++groups.notCounted;
    }
    const auto before = [scanOrder](const StockTakeItem* a, const StockTakeItem* b) { return sortItems(*a, *b, scanOrder); };
    std::sort(groups.applied.begin(), groups.applied.end(), before);
    std::sort(groups.remaining.begin(), groups.remaining.end(), before);
    return groups;
}

QCoro::Task<QByteArray> buildStockTakePdf(StockTakeSession session, StockTakeItems items, bool showCostAndPrice,
    bool scanOrder, std::optional<StockTakeSummary> summary)
{
    const PdfTheme theme = pdfTheme();
    // What the job reads is moved or copied into the closure, the theme included, so it does not
    // depend on the coroutine's own variables while it runs. The closure's list keeps the items
    // that the report groups point to.
    auto build = [session = std::move(session), items = std::move(items), showCostAndPrice, scanOrder,
                     summary = std::move(summary), theme] {
        return stockTakePdf(session, items, showCostAndPrice, scanOrder, summary, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

QString stockTakeKindText(const StockTakeSession& session)
{
    switch (session.type) {
    case StockTakeType::full:
        return QStringLiteral("Full Count");
    case StockTakeType::partial:
        return QStringLiteral("Partial Count \u2014 ") + session.filter.summary();
    case StockTakeType::cycleCount:
        return QStringLiteral("Cycle Count");
    case StockTakeType::spotCheck:
        return QStringLiteral("Spot Check");
    }
    // Reached only by a value outside the types listed; the header then prints "Type: " with
    // nothing after it.
    return {};
}

QString stockTakeReportFileName(const StockTakeSession& session)
{
    // A copy, since the loop below changes it in place. Each blank becomes one underscore, so
    // "High Street" gives "High_Street" and two blanks in a row give two; safeFileName then takes
    // the whole name.
    QString location = session.locationName;
    for (QChar& c : location) {
        if (c.isSpace())
            c = u'_';
    }
    return safeFileName(QStringLiteral("stock_take_") + location + u'_' + isoDay(session.startedAt.toLocalTime().date())
        + QStringLiteral(".pdf"));
}

} // namespace ravelin
