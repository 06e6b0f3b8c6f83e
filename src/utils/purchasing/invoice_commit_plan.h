#pragma once

#include "models/online_store/catalogue.h"
#include "models/online_store/catalogue_updates.h"
#include "models/online_store/inventory_change.h"
#include "models/work_claim.h"
#include "models/pricing/price_change_audit.h"
#include "models/pricing/price_label_change.h"
#include "models/purchasing/invoice_line.h"
#include "models/purchasing/receipt_summary.h"
#include "models/purchasing/supplier_order.h"
#include "models/suppliers/supplier_product.h"
#include "utils/pricing/pricing_rules.h"
#include "utils/purchasing/invoice_new_products.h"
#include "utils/purchasing/invoice_review.h"
#include "utils/purchasing/stock_allocation.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ravelin {

// A catalogue row's new case cost, ABV or pack size.
struct CatalogueRowChange {
    QString rowId;
    std::optional<double> price;
    std::optional<double> abv;
    std::optional<qint64> packSize;

    bool operator==(const CatalogueRowChange&) const = default;
};

// A selling price an import changed on an existing variant, both prices with two
// decimals.
struct CommittedPriceChange {
    QString newPrice;
    QString oldPrice;
    QString productId;
    QString productName;
    QString variantId;

    bool operator==(const CommittedPriceChange&) const = default;
};

// Everything one invoice import commit writes, worked out before the first write and
// frozen on the operation journal, so that a retry or a restart writes the same.
struct InvoiceCommitPlan {
    static inline const QString kJournalKind = QStringLiteral("invoiceImportCommit");

    QString operationId;
    QString supplierId;
    QString supplierName;
    QString importSessionId;
    QDateTime at;
    std::optional<QString> fileName;
    QList<CatalogueRowChange> catalogue;
    QList<UnitCostChange> unitCosts;
    QList<PriceUpdate> prices;
    QList<PriceLabelChange> labels;
    QList<PriceChangeAudit> audits; // cost changes first
    QList<CommittedPriceChange> priceChanges;
    QList<StockDelta> deltas; // merged by item and location
    QList<ReceivedProduct> receipts;
    std::optional<SupplierOrder> newOrder;
    std::optional<QString> linkOrderId;
    int costsUpdated = 0;
    int pricesAdjusted = 0;
    int linesReceived = 0;
    // An invoice read from a PDF: the draft products of its unlinked lines and its
    // payables invoice, with the hint its reading was given.
    bool fromPdf = false;
    QList<NewDraftProduct> drafts;
    std::optional<StockInvoicePlan> invoice;
    std::optional<QString> hint;
    // What those late steps did, once the commit has run them.
    NewProductsDone done;
    // What tells this invoice from the supplier's others (invoiceIdentityOf), with which
    // the commit claims it; empty in a plan frozen before commits were claimed, whose
    // commit then claims its own operation alone.
    QString invoiceIdentity;
    // Why no stock was received: the linked order's delivery was received elsewhere.
    std::optional<QString> stockLeftTo;

    bool operator==(const InvoiceCommitPlan&) const = default;

    // "invoice INV-1 from Speyside Traders" (else the file's name, else no name).
    QString invoiceText() const;
    // The commit's claim: committing this invoice of this supplier.
    WorkIdentity work() const;

    // Every stock adjustment the commit applied, every shelf label it queued.
    QList<StockDelta> allDeltas() const;
    QList<ReceivedProduct> allReceipts() const { return receipts + done.receipts; }
    QStringList allLabelIds() const;

    // "Invoice import — " and the supplier: the stock adjustment's reference.
    QString stockReference() const;
    // "1 cost price updated · 1 sell price adjusted · 0 lines received", then the drafts
    // made, the finance invoice and the warnings.
    QString summary() const;

    QJsonObject toJson() const;
    // Throws ravelin::Error with a readable message for anything toJson did not write.
    static InvoiceCommitPlan fromJson(const QJsonObject& json);
};

// What the plan is made from: the wizard's lines and rows, the choices, the catalogue
// rows and products as loaded, who commits and when.
struct InvoiceCommitAsk {
    QString operationId;
    QString supplierId;
    QString supplierName;
    std::optional<QString> fileName;
    QList<InvoiceLine> lines;
    QList<LineAllocation> allocations;
    PoMode poMode = PoMode::none;
    std::optional<QString> selectedPoId;
    pricing::RoundMode roundMode = pricing::RoundMode::p50;
    QDateTime now;
    std::optional<QString> email;
    // For an invoice read from a PDF.
    bool isPdf = false;
    bool hasPdfBytes = false;
    QMap<QString, bool> addToCatalogue;
    std::optional<InvoiceExtractResult> extraction;
    std::optional<double> invoiceTotal;
    // The amount payable as corrected on the Confirm step.
    std::optional<double> payablesAmount;
    std::optional<QString> hint;
    QString invoiceIdentity;
};

// What names an invoice among its supplier's: "number:" and the number it was read with
// (in lower case), else "file:" and a hash of the file's bytes, else "read:" and a hash
// of its lines as read (names, codes, prices, quantities), so the same file loaded
// again, on any day, is the same invoice; empty with nothing loaded.
QString invoiceIdentityOf(const std::optional<InvoiceExtractResult>& reading, const std::optional<QByteArray>& file);
// Ids made one after another from the seed, the same in the same order on every device:
// the plan of one invoice made on two devices names the same labels, audits and order.
std::function<QString()> idsFrom(QString seed);

// The plan of the commit. Every id (the audit session, audits, labels, a new order) is
// made by `newId`. Fails (ravelin::Error) when a matched line's catalogue row is no
// longer in `rows`, or when the payables invoice's amount is 0 or less, before anything
// is written.
InvoiceCommitPlan planInvoiceCommit(const InvoiceCommitAsk& ask, const QList<SupplierProduct>& rows,
    const Catalogue& products, const std::function<QString()>& newId);

} // namespace ravelin
