/*
 * Shows a notice with a button that hands the import over to the supplier register as a prefilled
 * new invoice. The session decides whether there is an invoice to record, and the register, looked
 * up through the area services, supplies the editor. refresh() settles what is visible, and
 * record() asks both again when pressed. Nothing here listens to the session, so the owner has to
 * call refresh() after a change.
 */
#include "screens/purchasing/invoice_import/record_invoice_offer.h"

#include "design/widgets/material_icon.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/suppliers/supplier_payables.h"
#include "state/provider_container.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

// Looked up at each use and not stored. The result can be null, and both callers test it before
// use.
std::shared_ptr<const SupplierPayables> offeredPayables(InvoiceImportSession& session)
{
    return session.container().read(areaRegistryProvider)->services().find<SupplierPayables>();
}

} // namespace

RecordInvoiceOffer::RecordInvoiceOffer(InvoiceImportSession& session, bool afterCommit, QWidget* parent)
    : QWidget(parent), session_(session), afterCommit_(afterCommit)
{
    setObjectName(QStringLiteral("recordInvoiceOffer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    note_ = ui::plainLabel(afterCommit
            ? QStringLiteral("No finance invoice was made for this import, so these goods are not in Invoices or "
                             "the aged payables. Record the invoice there so it is paid on time.")
            : QStringLiteral("No finance invoice will be made: only an invoice read from a PDF is recorded in "
                             "Invoices. Record this one there so it is paid on time."),
        this);
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("background: #FFF3E0; border: 1px solid #FFB74D; padding: 8px;"));
    column->addWidget(note_);
    record_ = new QPushButton(ui::materialIcon(QStringLiteral("receipt"), palette().color(QPalette::ButtonText), 18),
        QStringLiteral("Record Invoice\u2026"), this);
    record_->setObjectName(QStringLiteral("recordInvoice"));
    connect(record_, &QPushButton::clicked, this, &RecordInvoiceOffer::record);
    auto* row = new QHBoxLayout;
    row->addWidget(record_);
    row->addStretch();
    column->addLayout(row);
    refresh();
}

void RecordInvoiceOffer::refresh()
{
    const bool committed = session_.state().committed;
    const std::shared_ptr<const SupplierPayables> payables = offeredPayables(session_);
    // Each instance serves one side of the commit: one built with afterCommit false hides as soon
    // as the import is committed, and one built with true stays hidden until then.
    const bool offered = committed == afterCommit_ && session_.invoiceToRecord().has_value();
    setVisible(offered);
    // The editor is requested with an empty invoice merely to learn whether the register has one;
    // the returned function is not run. Without an editor the note still shows, but without its
    // button.
    record_->setVisible(offered && payables && payables->newInvoiceEditor(session_.container(), StockInvoice()));
}

void RecordInvoiceOffer::record()
{
    // Prepared afresh at the press, so the sheet is filled from the import as it is now and not as
    // it was at the last refresh().
    const std::optional<StockInvoice> prepared = session_.invoiceToRecord();
    const std::shared_ptr<const SupplierPayables> payables = offeredPayables(session_);
    if (!prepared || !payables)
        return;
    // An empty function means there is no editor, and calling it would throw.
    if (const std::function<void(QWidget*)> open = payables->newInvoiceEditor(session_.container(), *prepared))
        open(window());
}

} // namespace ravelin::purchasing
