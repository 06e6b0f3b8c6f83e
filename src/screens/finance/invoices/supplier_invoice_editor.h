#pragma once

#include "providers/payables/supplier_payables_service.h"

namespace ravelin::payables {

// What the payables side does for the supplier screens, with the invoice detail sheet as
// the editor of a purchase order's invoice.
class PayablesWithEditor : public PayablesForSuppliers {
public:
    // The order's invoice (the first that names it) in the detail sheet, else a new one
    // prepared from the request, stored only when saved there.
    std::function<void(QWidget* parent)> orderInvoiceEditor(
        state::ProviderContainer& container, OrderInvoiceRequest request) const override;
    // The listed invoice of the id in the detail sheet.
    std::function<void(QWidget* parent)> invoiceEditor(state::ProviderContainer& container, QString invoiceId) const override;
    // A new invoice prepared from the stock invoice in the detail sheet, stored only when
    // saved there.
    std::function<void(QWidget* parent)> newInvoiceEditor(
        state::ProviderContainer& container, StockInvoice prepared) const override;
};

} // namespace ravelin::payables
