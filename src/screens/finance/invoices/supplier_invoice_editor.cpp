/*
 * Builds functions that open the invoice sheet over a given parent, for an order, for a known
 * invoice or for prepared stock details. Nothing is looked up or created until such a function is
 * called, so it works on the invoice list of that moment. Each one holds its request by value but
 * the container by reference, so the container must outlive it.
 */
#include "screens/finance/invoices/supplier_invoice_editor.h"

#include "providers/payables/invoices_provider.h"
#include "screens/finance/invoices/invoice_detail_screen.h"
#include "state/provider_container.h"

namespace ravelin::payables {

std::function<void(QWidget* parent)> PayablesWithEditor::orderInvoiceEditor(
    state::ProviderContainer& container, OrderInvoiceRequest request) const
{
    return [&container, request](QWidget* parent) {
        std::optional<Invoice> existing;
        // Searching at call time means that an invoice saved for the order since this function was
        // made is opened, instead of a second one being prepared. If several carry the order's id,
        // the first in the list is used.
        for (const Invoice& invoice : container.read(invoicesProvider)) {
            if (invoice.supplierOrderId == request.orderId) {
                existing = invoice;
                break;
            }
        }
        if (!existing) {
            // Carries the order's id, which is what lets the search above find the invoice once it
            // is in the list.
            Invoice prepared = Invoice::create({.invoiceDate = request.invoiceDate,
                .supplierId = request.supplierId,
                .supplierName = request.supplierName,
                .amount = request.amount,
                .supplierOrderId = request.orderId});
            FinanceInvoiceDetailScreen::openNewSheet(container, std::move(prepared), parent);
            return;
        }
        FinanceInvoiceDetailScreen::openSheet(container, std::move(existing), InvoiceType::supplierInvoice, parent);
    };
}

std::function<void(QWidget* parent)> PayablesWithEditor::invoiceEditor(state::ProviderContainer& container, QString invoiceId) const
{
    return [&container, invoiceId](QWidget* parent) {
        // An id no longer in the list, such as that of a deleted invoice, opens nothing.
        for (const Invoice& invoice : container.read(invoicesProvider)) {
            if (invoice.id == invoiceId) {
                FinanceInvoiceDetailScreen::openSheet(container, invoice, InvoiceType::supplierInvoice, parent);
                return;
            }
        }
    };
}

std::function<void(QWidget* parent)> PayablesWithEditor::newInvoiceEditor(
    state::ProviderContainer& container, StockInvoice prepared) const
{
    return [&container, prepared](QWidget* parent) {
        // Created inside the function, so calling it twice prepares two separate invoices from the
        // same details. No order id is set here, unlike for an order's invoice.
        Invoice invoice = Invoice::create({.invoiceDate = prepared.invoiceDate,
            .supplierId = prepared.supplierId,
            .supplierName = prepared.supplierName,
            .amount = prepared.amount,
            .dueDate = prepared.dueDate,
            .invoiceNumber = prepared.invoiceNumber,
            .notes = prepared.notes});
        FinanceInvoiceDetailScreen::openNewSheet(container, std::move(invoice), parent);
    };
}

} // namespace ravelin::payables
