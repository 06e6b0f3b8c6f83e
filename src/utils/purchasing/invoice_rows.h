#pragma once

#include "models/purchasing/invoice_line.h"
#include "models/suppliers/supplier_parsing_template.h"
#include "models/suppliers/supplier_product.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The rows of a supplier's stock invoice or of a pasted order, read into invoice lines
// by the supplier's template: each with its quantity, its catalogue row, the costs it
// is compared with and a proposed selling price. Pure computation; no row stops a read.
namespace ravelin {

// The catalogue row a product name (with its normalised bottle size, when known)
// stands for; none when it names none.
using CatalogueMatcher =
    std::function<std::optional<SupplierProduct>(const QString& productName, const std::optional<QString>& unitSize)>;

struct InvoiceParseResult {
    QList<InvoiceLine> lines;
    qint64 lineCount = 0;
    // Rows with a name but no readable price.
    qint64 skippedCount = 0;
    // The sum of the lines' totals; none when no line has one.
    std::optional<double> totalValue;

    bool operator==(const InvoiceParseResult&) const = default;
};

// A quantity: whole cases, or single bottles when `singles`.
struct InvoiceQty {
    qint64 cases = 0;
    bool singles = false;
    qint64 bottles = 0;

    bool operator==(const InvoiceQty&) const = default;
};

// A quantity read for review: whether it needs one, the number read (none when the text
// is no number) and the whole number taken (at least 0).
struct QtyClassification {
    bool needsReview = false;
    std::optional<double> raw;
    qint64 whole = 0;

    bool operator==(const QtyClassification&) const = default;
};

struct InvoiceRowsOptions {
    // Variant id → the variant's unit cost per bottle (pounds).
    QHash<QString, double> variantCosts;
    // Per data row, the unit its quantity counts: texts beginning "case" (in any case)
    // count cases, others single bottles. Given for rows the AI reader made.
    std::optional<QList<std::optional<QString>>> unitOfIssueByRow;
    // Asked for the rows that neither the code nor the name finds.
    CatalogueMatcher catalogueMatcher;
    // The invoice's own total (pounds), which a line without a total of its own is
    // measured against: a quantity whose value is far beyond it is asked for again.
    std::optional<double> invoiceTotal;
};

// The data rows after the template's header rows as lines. Each is matched to a
// catalogue row by its code, else by its name, else by the matcher. A name that several
// rows share (a product in two bottle sizes) finds the one of the line's bottle size, or
// the only one; when neither decides, the matcher does. Costs are compared per bottle
// for rows with a unit of issue and per case for the others; a change of more than half
// the reference cost, or a price below 0, is flagged and ticks neither update. A
// quantity that needs review is never below 0. One whose value as billed is more than
// twice the line's own total, else the invoice's total, or whose bottles pass the most
// a receipt row holds, needs review too and is held at 0 until confirmed. Sell prices are VAT-inclusive
// per bottle by variant id. A template without a name or price column gives the empty
// result.
InvoiceParseResult parseInvoiceRows(const QList<SupplierProduct>& catalogue, const QList<QStringList>& rows,
    const SupplierParsingTemplate& t, const QHash<QString, double>& sellPrices, const InvoiceRowsOptions& options = {});

// The rows of a CSV file (UTF-8, else Latin-1; a quoted cell never closed read as text)
// as lines. Throws ravelin::Error for a file over the size limit.
InvoiceParseResult parseInvoiceCsvBytes(const QByteArray& bytes, const QList<SupplierProduct>& catalogue,
    const SupplierParsingTemplate& t, const QHash<QString, double>& sellPrices, const InvoiceRowsOptions& options = {});
// The rows of the first sheet of an XLSX workbook as lines; a workbook without sheets
// gives the empty result. Throws ravelin::Error when the workbook cannot be read.
InvoiceParseResult parseInvoiceExcelBytes(const QByteArray& bytes, const QList<SupplierProduct>& catalogue,
    const SupplierParsingTemplate& t, const QHash<QString, double>& sellPrices, const InvoiceRowsOptions& options = {});

// A quantity written in cases, or in bottles when it ends with the singles suffix (in
// any case): "2s" is two bottles, "1" one case; what is no whole number counts 0.
InvoiceQty decodeInvoiceQty(const QString& text, const std::optional<QString>& singlesSuffix);
// A whole number of at least one needs no review; a fraction, 0, a negative number,
// blank text or no number do, a number taking its nearest whole number (at least 0).
QtyClassification classifyInvoiceQty(const QString& text);
// The selling price moved by the change of cost spread over the pack, to the penny
// (halves away from zero); unchanged for a pack below 1.
double proposeSellPrice(qint64 packSize, double currentSellPrice, double referenceCost, double newCost);

} // namespace ravelin
