#pragma once

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class TemplateMode { csv, excel, pdfColumns, pdfSample, pdfLlm };
inline constexpr std::array<const char*, 5> kTemplateModeNames = {"csv", "excel", "pdfColumns", "pdfSample", "pdfLlm"};

// A supplier's remembered layout for one kind of document.
struct SupplierParsingTemplate {
    static inline const QString kPriceSheet = QStringLiteral("priceSheet");
    static inline const QString kFinancialInvoice = QStringLiteral("financialInvoice");
    static inline const QString kPurchaseOrder = QStringLiteral("purchaseOrder");

    QString supplierId;
    std::optional<QString> priceListId;
    TemplateMode mode = TemplateMode::csv;
    // "priceSheet", "invoice", "financialInvoice" or "purchaseOrder".
    QString templateType = kPriceSheet;

    bool operator==(const SupplierParsingTemplate&) const = default;

    // The document id: one template per supplier for finance-invoice hints and for
    // purchase orders, else one per price list (or per supplier without one).
    QString firestoreDocId() const;

    QVariantMap toMap() const;
    static SupplierParsingTemplate fromMap(const QVariantMap& map);
};

} // namespace ravelin
