/*
 * Looks up one supplier invoice through the payables service and shows it. An editor supplied by
 * the service takes precedence; otherwise a read-only sheet is built here. Its PDF button waits
 * for the document's address and then hands it to the desktop.
 */
#include "screens/purchasing/invoice_import/invoice_view_sheet.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/suppliers/supplier_payables.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "widgets/await_dialog.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

// Holds the service by shared pointer so that it outlives the wait, and the sheet by QPointer
// because the user may close it meanwhile.
QCoro::Task<> openStoredInvoicePdf(
    state::ProviderContainer& container, std::shared_ptr<const SupplierPayables> payables, QString invoiceId, QPointer<QWidget> sheet)
{
    try {
        const QUrl address = co_await payables->invoicePdfUrl(container, invoiceId);
        QDesktopServices::openUrl(address);
    } catch (...) {
        // A failure is told on the sheet; once that has gone there is nowhere to show it and it is
        // dropped.
        if (sheet)
            ui::showTransientMessage(sheet, QStringLiteral("Could not open the PDF: ") + errorMessage(std::current_exception()),
                ui::MessageTone::Error);
    }
}

} // namespace

void openInvoiceView(state::ProviderContainer& container, const QString& invoiceId, QWidget* parent)
{
    const std::shared_ptr<const SupplierPayables> payables =
        container.read(areaRegistryProvider)->services().find<SupplierPayables>();
    if (!payables)
        return;
    const std::optional<SupplierInvoice> invoice = payables->invoiceOf(container, invoiceId);
    if (!invoice)
        return;
    // An empty function means that the service has no editor for this invoice, and the sheet below
    // is used.
    if (const std::function<void(QWidget*)> editor = payables->invoiceEditor(container, invoiceId)) {
        editor(parent);
        return;
    }
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(QStringLiteral("invoiceViewSheet"));
    sheet->setWindowTitle(QStringLiteral("Supplier Invoice"));
    auto* column = new QVBoxLayout(sheet);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Invoice number"), ui::plainLabel(invoice->invoiceNumber.value_or(QStringLiteral("\u2014")), sheet));
    form->addRow(QStringLiteral("Invoice date"), ui::plainLabel(invoice->invoiceDate.date().toString(QStringLiteral("dd/MM/yyyy")), sheet));
    form->addRow(QStringLiteral("Amount"), ui::plainLabel(QStringLiteral("\u00a3") + money::decimals(invoice->amountPence), sheet));
    form->addRow(QStringLiteral("Status"), ui::plainLabel(invoice->statusLabel, sheet));
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
    if (invoice->hasPdf) {
        QPushButton* pdf = buttons->addButton(QStringLiteral("Open PDF"), QDialogButtonBox::ActionRole);
        // With the sheet as context the connection ends with it, so the captured pointer is valid
        // at each click. The container is held by reference and must outlive the sheet.
        QObject::connect(pdf, &QPushButton::clicked, sheet, [&container, payables, invoiceId, sheet] {
            platform::startDetached(openStoredInvoicePdf(container, payables, invoiceId, sheet), QStringLiteral("invoice-view-pdf"));
        });
    }
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    column->addWidget(buttons);
    // The sheet is passed as a parameter, not captured: a coroutine's parameters are copied into
    // its frame, while captures would die with the temporary lambda at the end of this statement.
    platform::startDetached([](QDialog* shown) -> QCoro::Task<> { co_await ui::awaitDialog(shown); }(sheet),
        QStringLiteral("invoice-view"));
}

} // namespace ravelin::purchasing
