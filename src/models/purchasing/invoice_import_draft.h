#pragma once

#include "models/purchasing/invoice_line.h"
#include "models/suppliers/invoice_extract_result.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

// An unfinished import of an invoice read by the AI reader, kept on this device so that
// the next opening for the supplier can resume it: the reading, the step reached and
// the user's review. One per store and supplier in the local box kBox.
namespace ravelin {

// The review choices of one invoice line, as they stand on the line.
struct InvoiceLineReview {
    bool updateCostPrice = false;
    bool updateSellPrice = false;
    bool receiveStock = false;
    std::optional<double> overrideCostPrice;
    std::optional<double> overrideSellPrice;
    std::optional<qint64> overrideQty;

    bool operator==(const InvoiceLineReview&) const = default;

    static InvoiceLineReview of(const InvoiceLine& line);
    // Every tick off and no override: nothing worth keeping.
    bool isEmpty() const;

    // The three ticks always, the overrides when present.
    QVariantMap toJson() const;
    // Absent ticks read as false; numbers of either kind (a fractional quantity cut
    // toward zero). Throws ravelin::Error for a value of another kind.
    static InvoiceLineReview fromJson(const QVariantMap& map);
};

// A line's key among the reviews: its index, "|", its code (empty when none), "|" and
// its name trimmed and in lower case ("3|AB12|old malt"). The index keeps two like lines
// apart; the code and name keep a review off another line when the invoice reads
// differently.
QString invoiceLineKey(qsizetype index, const InvoiceLine& line);

// The reviews worth keeping, by line key, in line order.
QMap<QString, InvoiceLineReview> buildLineReviews(const QList<InvoiceLine>& lines);

struct InvoiceImportDraft {
    static inline const QString kBox = QStringLiteral("invoice_import_draft");

    QString supplierId;
    // Local time of the save, ISO-8601 without a zone.
    QString savedAt;
    std::optional<QString> fileName;
    // The AI extraction hint, trimmed; none when empty.
    std::optional<QString> hint;
    qint64 currentStep = 0;
    InvoiceExtractResult extraction;
    // The add-to-catalogue tick of each unmatched line, by product name.
    QMap<QString, bool> addToCatalogue;
    // Corrected bottles per case, by line index.
    QMap<qint64, qint64> packOverrides;
    // The size of the invoice PDF kept beside the draft, which names it as this draft's.
    std::optional<qint64> pdfSize;
    // The PDF in standard base64, as drafts saved before the PDF was kept beside them
    // hold it; read, never written.
    std::optional<QString> pdfBase64;
    QMap<QString, InvoiceLineReview> lineReviews;
    // The staff user selected when the draft was saved.
    std::optional<QString> savedBy;

    bool operator==(const InvoiceImportDraft&) const = default;

    qsizetype lineCount() const { return extraction.lines.size(); }

    // The store id, "::" and the supplier id; the supplier id alone while the store id
    // is empty.
    static QString keyFor(const QString& supplierId, const QString& storeId);
    // Where the PDF of the draft under that key is kept.
    static QString pdfKeyFor(const QString& draftKey);

    QVariantMap toMap() const;
    // Lenient per entry of the three maps (an entry of the wrong kind is left out);
    // throws ravelin::Error for a value of the wrong kind in any other field.
    static InvoiceImportDraft fromMap(const QVariantMap& map);
};

} // namespace ravelin
