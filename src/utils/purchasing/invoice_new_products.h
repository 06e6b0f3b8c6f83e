#pragma once

#include "models/purchasing/invoice_line.h"
#include "models/purchasing/receipt_summary.h"
#include "models/online_store/inventory_change.h"
#include "models/suppliers/invoice_extract_result.h"
#include "models/suppliers/supplier_product.h"
#include "utils/pricing/pricing_rules.h"
#include "utils/purchasing/stock_allocation.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ravelin {

// One draft product an invoice read from a PDF makes in the online store, for one
// catalogue row: every ticked unlinked line of that row is received into it. `newRow`
// is the row added to the supplier catalogue (none when the row is held already:
// `mapRowId` is then linked to the product instead).
struct NewDraftProduct {
    QString productName;
    QString title;
    std::optional<double> cost;
    std::optional<double> price;
    std::optional<QString> unitSize;
    std::optional<QString> sku;
    std::optional<SupplierProduct> newRow;
    std::optional<QString> mapRowId;
    // Bottles by location, the rows of every line of the product merged in line order.
    QList<LocationAlloc> allocs;
    qint64 defaultLevel = 0;
    QString labelId;

    bool operator==(const NewDraftProduct&) const = default;
    QJsonObject toJson() const;
    static NewDraftProduct fromJson(const QJsonObject& json);
};

// The payables invoice of an import, under the id it is stored at.
struct StockInvoicePlan {
    QString id;
    QDateTime invoiceDate;
    std::optional<QString> invoiceNumber;
    std::optional<QDateTime> dueDate;
    double amount = 0;
    // The amount is the sum of the lines, before VAT: the invoice says so.
    bool amountFromLines = false;

    bool operator==(const StockInvoicePlan&) const = default;
    QJsonObject toJson() const;
    static StockInvoicePlan fromJson(const QJsonObject& json);
};

inline const QString kAmountFromLinesNote = QStringLiteral("Amount from invoice lines, before VAT \u2014 check");

// A draft product the commit made: its id and title.
struct CreatedDraft {
    QString productId;
    QString productName;

    bool operator==(const CreatedDraft&) const = default;
};

// What the late steps of a commit did, recorded as they went.
struct NewProductsDone {
    QList<CreatedDraft> createdProducts;
    QStringList failedDrafts;
    int draftsCreated = 0;
    int catalogueAdded = 0;
    QStringList createdCatalogueIds;
    QStringList mappedCatalogueIds;
    QStringList labelIds;
    QList<StockDelta> deltas;
    QList<ReceivedProduct> receipts;
    QStringList stockNotSet;
    std::optional<QString> financeInvoiceId;
    bool financeInvoiceCreated = false;
    bool pdfNotSaved = false;
    bool amountFromLines = false;

    bool operator==(const NewProductsDone&) const = default;
    QJsonObject toJson() const;
    static NewProductsDone fromJson(const QJsonObject& json);
};

// What the draft products and the payables invoice are planned from.
struct NewProductsAsk {
    QString supplierId;
    QString supplierName;
    QList<InvoiceLine> lines;
    QList<LineAllocation> allocations;
    QMap<QString, bool> addToCatalogue;
    std::optional<InvoiceExtractResult> extraction;
    std::optional<double> invoiceTotal;
    bool hasPdf = false;
    pricing::RoundMode roundMode = pricing::RoundMode::p50;
    QDateTime now;
    // The amount payable as corrected on the Confirm step, in place of the reading's.
    std::optional<double> payablesAmount;
};

// The line needs a new product: no catalogue row, or one without a shop variant, and
// its add-to-catalogue tick not cleared.
bool needsNewProduct(const InvoiceLine& line, const QMap<QString, bool>& addToCatalogue);

// The draft products, one per catalogue row id in the order of their first line; the
// rows held in `rows` are linked rather than added. Ids come from `newId`.
QList<NewDraftProduct> planNewProducts(
    const NewProductsAsk& ask, const QList<SupplierProduct>& rows, const std::function<QString()>& newId);

// What the invoice's lines come to as billed, before VAT.
double invoiceLinesValue(const QList<InvoiceLine>& lines);

// The amount of the payables invoice and where it came from.
struct PayablesAmount {
    double amount = 0;
    // The sum of the lines, before VAT: the invoice says so.
    bool fromLines = false;
};
// The amount corrected on the Confirm step, else the reading's gross total, else its
// net and VAT together, else the invoice's total, else the lines' value.
PayablesAmount payablesAmountOf(const std::optional<InvoiceExtractResult>& extraction,
    std::optional<double> invoiceTotal, const QList<InvoiceLine>& lines, std::optional<double> corrected);

// Why the amount cannot stand as read: none when it lies between the lines' value less
// rounding and that value with VAT at the standard rate and rounding; a warning to check
// and correct it otherwise, and a refusal for an amount of 0 or less.
struct PayablesAmountCheck {
    QString warning;
    bool refused = false;
};
PayablesAmountCheck checkPayablesAmount(double amount, const QList<InvoiceLine>& lines);

// The payables invoice, of payablesAmountOf; none without a PDF.
std::optional<StockInvoicePlan> planStockInvoice(const NewProductsAsk& ask, const std::function<QString()>& newId);
// The same invoice under the id given, whatever the file was read from: what an import
// without a PDF offers to record by hand.
StockInvoicePlan stockInvoiceOf(const NewProductsAsk& ask, QString id);

// "Creating 2 new Shopify draft products…".
QString creatingDraftsStatus(qsizetype count);
// Why an invoice PDF could not be stored, in the status's words.
QString pdfNotSavedReason(const QString& error);

} // namespace ravelin
