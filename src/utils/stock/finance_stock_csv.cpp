#include "utils/stock/finance_stock_csv.h"

#include "utils/money_text.h"

namespace ravelin {

namespace {

CsvCell stockCsvFixed(const std::optional<double>& value, int decimals)
{
    return value ? CsvCell(money::fixed(*value, decimals)) : CsvCell(QString());
}

CsvCell stockCsvOutside(const std::optional<QString>& text)
{
    return CsvCell::outside(text.value_or(QString()));
}

} // namespace

QList<CsvRow> overstockCsvRows(const QList<OverstockItem>& lines)
{
    QList<CsvRow> rows{{"Product", "Variant", "SKU", "Band", "Stock", "Target", "Units sold", "Months of cover",
        "Unit cost (ex VAT)", "Cost is recorded", "Cash tied up", "Sell (inc VAT)", "Margin %"}};
    for (const OverstockItem& line : lines) {
        const ProductVariant& variant = line.variant();
        const std::optional<double> margin = line.currentMarginFraction();
        rows.append({CsvCell::outside(line.product->title),
            CsvCell::outside(variant.title == ProductVariant::kDefaultTitle ? QString() : variant.title),
            stockCsvOutside(variant.sku), overstockBandLabel(line.band()), line.stock, line.target, line.unitsSold,
            stockCsvFixed(line.monthsOfCover(), 1), stockCsvFixed(line.unitCost, 2), line.costRecorded ? "yes" : "no",
            stockCsvFixed(line.cashTiedUp(), 2), money::fixed(line.price, 2),
            stockCsvFixed(margin ? std::optional(*margin * 100) : std::nullopt, 1)});
    }
    return rows;
}

QList<CsvRow> missingCostCsvRows(const QList<MissingCostItem>& items, const QString& barName)
{
    QList<CsvRow> rows{{"Product", "Variant", "SKU", "Barcode", "Vendor", "Why listed", "Stock", "Units sold",
        "Sell price (inc VAT)", "Suggested cost", "Suggested from", "Estimated cost (from sell price)",
        CsvCell::outside(barName)}};
    for (const MissingCostItem& item : items) {
        rows.append({CsvCell::outside(item.productTitle()), stockCsvOutside(item.variantTitle()), stockCsvOutside(item.sku()),
            stockCsvOutside(item.barcode()), stockCsvOutside(item.vendor()), missingCostReasonLabel(item.reason), item.stock,
            item.unitsSold ? CsvCell(*item.unitsSold) : CsvCell(QString()), stockCsvFixed(item.sellPrice, 2),
            stockCsvFixed(item.supplierCost, 2), stockCsvOutside(item.supplierName), stockCsvFixed(item.estimatedCost(), 2),
            item.bar ? "yes" : ""});
    }
    return rows;
}

} // namespace ravelin
