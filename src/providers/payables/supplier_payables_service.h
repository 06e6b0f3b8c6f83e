#pragma once

#include "providers/suppliers/supplier_payables.h"

namespace ravelin {

struct Invoice;

// The payables side of the supplier screens, on the bank rules, the ledger, the invoices
// and the invoice file storage.
class PayablesForSuppliers : public SupplierPayables {
public:
    QList<SupplierInvoice> watchInvoices(state::Ref& ref) const override;
    QCoro::Task<QUrl> invoicePdfUrl(state::ProviderContainer& container, QString invoiceId) const override;
    QCoro::Task<> saveBankRule(state::ProviderContainer& container, SupplierBankRule rule) const override;
    QCoro::Task<QList<SupplierBankRule>> storedBankRules(
        state::ProviderContainer& container, QString supplierId) const override;
    QCoro::Task<> deleteBankRule(state::ProviderContainer& container, QString ruleId) const override;
    QStringList invoiceNumbers(state::ProviderContainer& container, const QString& supplierId) const override;
    QStringList supplierPaymentDescriptions(state::ProviderContainer& container) const override;
    QCoro::Task<ServiceInvoiceAdded> addServiceInvoice(
        state::ProviderContainer& container, ServiceInvoice invoice, QByteArray pdf) const override;
    std::optional<QString> invoiceOfOrder(state::ProviderContainer& container, const QString& orderId) const override;
    // Without the screens there is no invoice editor: nothing opens.
    std::function<void(QWidget* parent)> orderInvoiceEditor(
        state::ProviderContainer& container, OrderInvoiceRequest request) const override;
    std::function<void(QWidget* parent)> invoiceEditor(state::ProviderContainer& container, QString invoiceId) const override;
    std::function<void(QWidget* parent)> newInvoiceEditor(
        state::ProviderContainer& container, StockInvoice prepared) const override;
    QCoro::Task<StockInvoiceAdded> addStockInvoice(state::ProviderContainer& container, StockInvoice invoice) const override;
    QCoro::Task<> attachInvoicePdf(state::ProviderContainer& container, QString invoiceId, QByteArray pdf) const override;
    QCoro::Task<bool> deleteStockInvoice(state::ProviderContainer& container, QString invoiceId) const override;
    std::optional<SupplierInvoice> invoiceOf(state::ProviderContainer& container, const QString& invoiceId) const override;
};

// The invoice as the supplier screens show it: its status's label and tone (outstanding
// blue, part paid amber, paid green) and its amount in whole pence.
SupplierInvoice supplierInvoiceOf(const Invoice& invoice);

} // namespace ravelin
