#include "utils/purchasing/invoice_rows.h"

#include "utils/exact_decimal.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/xlsx_reader.h"
#include "platform/whole_number.h"
#include "utils/pence.h"
#include "utils/pricing/pricing_rules.h"
#include "utils/purchasing/stock_allocation.h"
#include "utils/suppliers/price_sheet_cells.h"

#include <cmath>

namespace ravelin {

namespace {

// Costs closer than this are the same cost.
constexpr double kCostTolerance = 0.001;
// A cost more than this share of the reference above or below it is flagged.
constexpr double kLargeChange = 0.5;
// A line worth more than this many times its total (or the invoice's) has its quantity
// asked for again: a code or a total read as the quantity.
constexpr double kFarBeyondTotal = 2;

// The catalogue rows by lower-cased code (the later of two rows sharing one) and by
// lower-cased name (every row of the name, in order).
class CatalogueIndex {
public:
    explicit CatalogueIndex(const QList<SupplierProduct>& rows) : rows_(rows)
    {
        byCode_.reserve(rows.size());
        byName_.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const SupplierProduct& row = rows.at(i);
            if (row.supplierCode && !row.supplierCode->isEmpty())
                byCode_.insert(row.supplierCode->toLower(), i);
            byName_[row.supplierName.toLower()].append(i);
        }
    }

    const SupplierProduct* byCode(const std::optional<QString>& code) const
    {
        if (!code)
            return nullptr;
        const auto found = byCode_.constFind(code->toLower());
        return found == byCode_.cend() ? nullptr : &rows_.at(*found);
    }

    // The only row of the name, else the last of those of the bottle size; none when
    // neither decides.
    const SupplierProduct* byName(const QString& name, const std::optional<QString>& unitSize) const
    {
        const auto found = byName_.constFind(name.toLower());
        if (found == byName_.cend())
            return nullptr;
        if (found->size() == 1)
            return &rows_.at(found->first());
        if (!unitSize)
            return nullptr;
        for (auto at = found->crbegin(); at != found->crend(); ++at) {
            const SupplierProduct& row = rows_.at(*at);
            if (normaliseUnitSize(row.unitSize) == unitSize)
                return &row;
        }
        return nullptr;
    }

private:
    const QList<SupplierProduct>& rows_;
    QHash<QString, qsizetype> byCode_;
    QHash<QString, QList<qsizetype>> byName_;
};

std::optional<double> entryOf(const QHash<QString, double>& map, const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    const auto found = map.constFind(*key);
    return found == map.cend() ? std::nullopt : std::optional<double>(*found);
}

bool costsDiffer(double a, double b) { return std::abs(a - b) > kCostTolerance; }

bool largeChange(double cost, double reference)
{
    return reference > 0 && std::abs(cost - reference) / reference > kLargeChange;
}

// Sets the line's costs, proposal and choices from its match.
void cost(InvoiceLine& line, bool billsByCase, const QHash<QString, double>& sellPrices,
    const QHash<QString, double>& variantCosts)
{
    const std::optional<SupplierProduct>& match = line.catalogueMatch;
    if (match)
        line.effectiveRrp = line.invoiceRrp ? line.invoiceRrp : match->rrp;
    else
        line.effectiveRrp = line.invoiceRrp;
    const qint64 pack = match && match->packSize ? *match->packSize : line.packSize.value_or(1);
    const std::optional<QString> variantId = match ? match->shopifyVariantId : std::nullopt;
    line.currentSellPrice = entryOf(sellPrices, variantId);
    const std::optional<double> variantCost = entryOf(variantCosts, variantId);
    if (variantCost && pack >= 1)
        line.referenceCaseCost = *variantCost * double(pack);
    else if (match)
        line.referenceCaseCost = match->price;

    // A credit or a misread: no price below 0 moves a cost or a selling price.
    if (line.casePrice < 0) {
        line.costChangeFlagged = true;
        line.updateCostPrice = false;
        line.updateSellPrice = false;
        line.receiveStock = match && match->shopifyVariantId;
        return;
    }
    bool changed = false;
    if (line.unitOfIssue) {
        if (!billsByCase)
            line.invoicePerBottleCost = line.casePrice;
        else if (pack >= 1)
            line.invoicePerBottleCost = line.casePrice / double(pack);
        if (variantCost)
            line.referencePerBottleCost = variantCost;
        else if (match && pack >= 1)
            line.referencePerBottleCost = match->price / double(pack);
        const std::optional<double>& invoice = line.invoicePerBottleCost;
        const std::optional<double>& reference = line.referencePerBottleCost;
        changed = invoice && reference && costsDiffer(*invoice, *reference);
        const bool packUnknown = !line.packSize && !(match && match->packSize);
        line.costChangeFlagged = changed && (largeChange(*invoice, *reference) || (billsByCase && packUnknown));
        if (changed && line.currentSellPrice)
            line.proposedSellPrice = pricing::sellPreservingMargin(*line.currentSellPrice, *reference, *invoice);
    } else {
        const std::optional<double>& reference = line.referenceCaseCost;
        changed = reference && costsDiffer(line.casePrice, *reference);
        line.costChangeFlagged = changed && largeChange(line.casePrice, *reference);
        if (changed && line.currentSellPrice && pack >= 1) {
            line.proposedSellPrice = pricing::sellPreservingMargin(
                *line.currentSellPrice, *reference / double(pack), line.casePrice / double(pack));
        }
    }
    line.sellPriceExceedsRrp = line.effectiveRrp && line.currentSellPrice && *line.currentSellPrice > *line.effectiveRrp;
    line.proposedExceedsRrp = line.effectiveRrp && line.proposedSellPrice && *line.proposedSellPrice > *line.effectiveRrp;
    line.updateCostPrice = changed && !line.costChangeFlagged;
    line.updateSellPrice = changed && line.proposedSellPrice && !line.costChangeFlagged;
    line.receiveStock = match && match->shopifyVariantId;
}

// Asks for the quantity again when what it is worth lies far beyond the line's total,
// else the invoice's, or its bottles pass the most a receipt row holds: the count is
// kept as read for the question and held at 0.
void holdQtyBeyondItsTotal(InvoiceLine& line, std::optional<double> invoiceTotal)
{
    if (line.qtyNeedsReview)
        return;
    qint64& count = line.qtyIsSingles ? line.singlesQty : line.caseQty;
    if (count < 1)
        return;
    const std::optional<double> total = line.lineTotal && *line.lineTotal > 0 ? line.lineTotal : invoiceTotal;
    const bool farBeyond = total && *total > 0 && line.billedValue() > kFarBeyondTotal * *total;
    if (!farBeyond && line.totalBottlesReceived() <= kMaxAllocationQty)
        return;
    line.qtyNeedsReview = true;
    line.rawQty = double(count);
    count = 0;
}

} // namespace

InvoiceQty decodeInvoiceQty(const QString& text, const std::optional<QString>& singlesSuffix)
{
    if (text.isEmpty())
        return {};
    const QString trimmed = text.trimmed();
    if (singlesSuffix && !singlesSuffix->isEmpty() && trimmed.endsWith(*singlesSuffix, Qt::CaseInsensitive)) {
        const QStringView count = QStringView(trimmed).chopped(singlesSuffix->size()).trimmed();
        return {0, true, readWholeNumber(count).value_or(0)};
    }
    return {readWholeNumber(trimmed).value_or(0), false, 0};
}

QtyClassification classifyInvoiceQty(const QString& text)
{
    const std::optional<double> value = readDecimal(text);
    if (!value)
        return {true, std::nullopt, 0};
    if (std::trunc(*value) == *value && *value >= 1 && *value <= double(platform::kLargestExactWhole))
        return {false, value, qint64(*value)};
    return {true, value, platform::clampedWhole<qint64>(std::round(*value), 0, platform::kLargestExactWhole, 0)};
}

double proposeSellPrice(qint64 packSize, double currentSellPrice, double referenceCost, double newCost)
{
    if (packSize <= 0)
        return currentSellPrice;
    // Rounded as written, so that a price that shows as a half penny rounds up.
    const double moved = currentSellPrice + (newCost - referenceCost) / double(packSize);
    if (const std::optional<ExactDecimal> exact = exactDecimalOf(moved))
        return double(exact->scaledTo(2)) / 100;
    return double(pence::fromPounds(moved)) / 100;
}

InvoiceParseResult parseInvoiceRows(const QList<SupplierProduct>& catalogue, const QList<QStringList>& rows,
    const SupplierParsingTemplate& t, const QHash<QString, double>& sellPrices, const InvoiceRowsOptions& options)
{
    InvoiceParseResult result;
    if (!t.nameColumn || !t.priceColumn)
        return result;
    const CatalogueIndex index(catalogue);
    const bool unitsGiven = options.unitOfIssueByRow.has_value();
    const qsizetype first = qsizetype(std::max<qint64>(t.headerRows, 0));
    for (qsizetype r = first; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        const qsizetype dataRow = r - first;
        InvoiceLine line;
        if (unitsGiven && dataRow < options.unitOfIssueByRow->size())
            line.unitOfIssue = options.unitOfIssueByRow->at(dataRow);
        const bool billsByCase = line.billedByCase();

        const QStringView name = cellText(row, t.nameColumn);
        if (name.isEmpty())
            continue;
        const std::optional<double> price = readMoney(cellText(row, t.priceColumn));
        if (!price) {
            ++result.skippedCount;
            continue;
        }
        line.productName = name.toString();
        line.casePrice = *price;
        line.supplierCode = textOrNone(cellText(row, t.codeColumn));
        const QString qtyText = cellText(row, t.quantityColumn).toString();

        std::optional<PackInName> inName;
        const auto packInName = [&]() -> const PackInName& {
            if (!inName)
                inName = t.extractPackFromName ? extractPackFromDescription(name) : PackInName{};
            return *inName;
        };
        const std::optional<qint64> packCell = t.packSizeColumn ? readWholeNumber(cellText(row, t.packSizeColumn)) : std::nullopt;

        if (line.unitOfIssue) {
            const QtyClassification classified = classifyInvoiceQty(qtyText);
            line.qtyNeedsReview = classified.needsReview;
            line.rawQty = classified.needsReview ? classified.raw : std::nullopt;
            line.qtyIsSingles = !billsByCase;
            (billsByCase ? line.caseQty : line.singlesQty) = classified.whole;
        } else {
            const InvoiceQty qty = decodeInvoiceQty(qtyText, t.singlesSuffix);
            line.caseQty = qty.cases;
            line.qtyIsSingles = qty.singles;
            line.singlesQty = qty.bottles;
            const qint64 count = qty.singles ? qty.bottles : qty.cases;
            if ((!qtyText.isEmpty() && count < 1) || (qtyText.isEmpty() && unitsGiven)) {
                line.qtyNeedsReview = true;
                line.rawQty = readDecimal(qtyText);
                // Never below 0 while it waits to be confirmed, as a reading's is.
                line.caseQty = std::max<qint64>(line.caseQty, 0);
                line.singlesQty = std::max<qint64>(line.singlesQty, 0);
            }
            if (unitsGiven && !qtyText.isEmpty() && count >= 1 && !qty.singles) {
                const std::optional<qint64> pack = packCell ? packCell : packInName().pack;
                if (!pack || *pack <= 1) {
                    line.caseQty = 0;
                    line.qtyIsSingles = true;
                    line.singlesQty = count;
                    line.qtyNeedsReview = false;
                    line.rawQty = std::nullopt;
                }
            }
        }

        line.packSize = packCell ? packCell : packInName().pack;
        line.unitSize = normaliseUnitSize(t.unitSizeColumn ? textOrNone(cellText(row, t.unitSizeColumn)) : packInName().size);
        if (t.abvColumn)
            line.abv = readAbv(cellText(row, t.abvColumn));
        if (t.rrpColumn)
            line.invoiceRrp = readMoney(cellText(row, t.rrpColumn));
        if (t.totalValueColumn) {
            line.lineTotal = readMoney(cellText(row, t.totalValueColumn));
            if (line.lineTotal)
                result.totalValue = result.totalValue.value_or(0) + *line.lineTotal;
        }
        holdQtyBeyondItsTotal(line, options.invoiceTotal);

        if (const SupplierProduct* found = index.byCode(line.supplierCode))
            line.catalogueMatch = *found;
        else if (const SupplierProduct* named = index.byName(line.productName, line.unitSize))
            line.catalogueMatch = *named;
        else if (options.catalogueMatcher)
            line.catalogueMatch = options.catalogueMatcher(line.productName, line.unitSize);

        cost(line, billsByCase, sellPrices, options.variantCosts);
        result.lines.append(std::move(line));
    }
    result.lineCount = result.lines.size();
    return result;
}

InvoiceParseResult parseInvoiceCsvBytes(const QByteArray& bytes, const QList<SupplierProduct>& catalogue,
    const SupplierParsingTemplate& t, const QHash<QString, double>& sellPrices, const InvoiceRowsOptions& options)
{
    return parseInvoiceRows(catalogue, readCsvFile(bytes, UnclosedQuote::readAsText), t, sellPrices, options);
}

InvoiceParseResult parseInvoiceExcelBytes(const QByteArray& bytes, const QList<SupplierProduct>& catalogue,
    const SupplierParsingTemplate& t, const QHash<QString, double>& sellPrices, const InvoiceRowsOptions& options)
{
    const QStringList sheets = xlsxSheetNames(bytes);
    if (sheets.isEmpty())
        return {};
    return parseInvoiceRows(catalogue, readXlsxSheet(bytes, sheets.first()), t, sellPrices, options);
}

} // namespace ravelin
