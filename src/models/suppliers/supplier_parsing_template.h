#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

// How a document is read: comma-separated text, an XLSX workbook, PDF text cut at
// fixed character columns, PDF lines matched by patterns learnt from labelled samples,
// or PDF text read by the AI model.
enum class TemplateMode { csv, excel, pdfColumns, pdfSample, pdfLlm };
inline constexpr std::array<const char*, 5> kTemplateModeNames = {"csv", "excel", "pdfColumns", "pdfSample", "pdfLlm"};

// A supplier's remembered layout for one kind of document: which column holds which
// field (counted from 0), how many header rows come first, where PDF text is cut, the
// patterns learnt from labelled sample lines, the AI reader's extra instruction and how
// invoice quantities are written. A value, replaced whole.
struct SupplierParsingTemplate {
    static inline const QString kPriceSheet = QStringLiteral("priceSheet");
    static inline const QString kInvoice = QStringLiteral("invoice");
    static inline const QString kFinancialInvoice = QStringLiteral("financialInvoice");
    static inline const QString kPurchaseOrder = QStringLiteral("purchaseOrder");

    QString supplierId;
    std::optional<QString> priceListId;
    TemplateMode mode = TemplateMode::csv;
    std::optional<qint64> nameColumn;
    std::optional<qint64> codeColumn;
    std::optional<qint64> priceColumn; // the case price
    std::optional<qint64> bottlePriceColumn;
    std::optional<qint64> rrpColumn;
    std::optional<qint64> commentsColumn;
    std::optional<qint64> packSizeColumn;
    std::optional<qint64> unitSizeColumn;
    qint64 headerRows = 1;
    // The character positions each line of PDF text is cut at, and each cut column's
    // field ("name", "code", "price", "bottlePrice", "rrp", "comments", "packSize",
    // "unitSize", "abv" or "skip").
    std::optional<QList<qint64>> columnBoundaries;
    std::optional<QStringList> columnFields;
    // A pattern a PDF line must contain to be read, and each field's pattern.
    std::optional<QString> generatedRowPattern;
    std::optional<QMap<QString, QString>> generatedFieldPatterns;
    std::optional<QString> llmHint;
    std::optional<qint64> quantityColumn;
    // With "s", a quantity of "2s" is two bottles and "1" one case.
    std::optional<QString> singlesSuffix;
    std::optional<qint64> totalValueColumn;
    std::optional<qint64> abvColumn;
    // Pack and bottle size taken from the name (6 x 70cl) when no column gives them.
    bool extractPackFromName = false;
    // "priceSheet", "invoice", "financialInvoice" or "purchaseOrder".
    QString templateType = kPriceSheet;
    qint64 successCount = 0;
    qint64 failCount = 0;
    std::optional<QDateTime> lastUsedAt;

    bool operator==(const SupplierParsingTemplate&) const = default;

    // The document id: one template per supplier for finance-invoice hints and one for
    // purchase orders; else one per price list, and one per supplier without a price
    // list, which its price-sheet layout and its invoice layout share.
    QString firestoreDocId() const;

    // Whether this is a price-sheet or an invoice layout, the two that may share a
    // document.
    bool isColumnLayout() const;
    // The stored keys that only the other of the two column layouts uses: the invoice's
    // quantity, total, singles and name-pack fields for a price sheet, the sheet's
    // bottle-price, comments, PDF and AI fields for an invoice. None for the others.
    QStringList otherLayoutKeys() const;
    // This template with the fields of otherLayoutKeys() taken from the one it is saved
    // over, so that saving either column layout keeps the other's own settings.
    SupplierParsingTemplate keepingOtherLayoutOf(const SupplierParsingTemplate& held) const;

    // Every field but the optional ones left empty, extractPackFromName unless true and
    // templateType unless another type than "priceSheet".
    QVariantMap toMap() const;
    // Fails with a readable message when "supplierId" is not text or a column index or
    // count is not an integer.
    static SupplierParsingTemplate fromMap(const QVariantMap& map);

    // Every stored key, in the order of the fields.
    static const QStringList& storedKeys();
};

} // namespace ravelin
