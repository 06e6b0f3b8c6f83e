/*
 * Lays out one invoice's row from left to right and opens its stored PDF on request. The row keeps
 * only the invoice id, so the PDF button later goes back to the payables service, looked up in the
 * area registry, with that id. Parts that depend on the data are created only when there is
 * something to show, and their pointers stay null otherwise. Opening the PDF runs as a detached
 * coroutine that can outlast the row, so it checks that the row still exists before touching it.
 */
#include "screens/suppliers/supplier_invoice_row.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/desktop_launcher.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/platform_providers.h"
#include "screens/suppliers/compliance_look.h"
#include "screens/suppliers/supplier_card_view.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

SupplierInvoiceRow::SupplierInvoiceRow(
    state::ProviderContainer& container, const SupplierInvoice& invoice, QWidget* parent)
    : QWidget(parent), container_(container), invoiceId_(invoice.id)
{
    setObjectName(QStringLiteral("supplierInvoiceRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    date_ = ui::plainLabel(invoiceRowDate(invoice), this);
    texts->addWidget(date_);
    if (const QString number = invoiceRowNumber(invoice); !number.isEmpty()) {
        number_ = captionLabel(number, this);
        texts->addWidget(number_);
    }
    // The stretch of 1 gives the texts all the spare width, which keeps the amount, buttons and
    // pill together at the right edge.
    row->addLayout(texts, 1);
    amount_ = ui::boldPlainLabel(money::total(invoice.amountPence), this);
    amount_->setObjectName(QStringLiteral("invoiceAmount"));
    row->addWidget(amount_);
    if (invoice.hasPdf) {
        pdf_ = new QToolButton(this);
        pdf_->setAutoRaise(true);
        pdf_->setToolTip(QStringLiteral("Open the invoice PDF"));
        pdf_->setIcon(ui::materialIcon(QStringLiteral("picture_as_pdf"), palette().color(QPalette::ButtonText), 18));
        connect(pdf_, &QToolButton::clicked, this,
            [this] { platform::startDetached(openPdf(), QStringLiteral("supplier invoice PDF")); });
        row->addWidget(pdf_);
    }
    const StatusTheme theme = design::statusThemeOf(palette());
    pill_ = ui::plainLabel(invoice.statusLabel, this);
    pill_->setObjectName(QStringLiteral("invoiceStatusPill"));
    setWeight(pill_, QFont::Bold);
    // The selector matches the object name set above, so changing one without the other would lose
    // the pill's colours.
    pill_->setStyleSheet(QStringLiteral("QLabel#invoiceStatusPill { color: %1; background: %2; border-radius: 10px; "
                                        "padding: 2px 8px; }")
                             .arg(statusForeground(theme, invoice.statusTone).name(),
                                 statusTint(theme, invoice.statusTone).name()));
    row->addWidget(pill_);
    const auto payables = container_.read(areaRegistryProvider)->services().find<SupplierPayables>();
    // With no payables service, or an empty function from it, the button is never made. The editor
    // is fetched once here and then belongs to the click handler.
    if (std::function<void(QWidget*)> editor = payables ? payables->invoiceEditor(container_, invoiceId_) : nullptr) {
        open_ = new QToolButton(this);
        open_->setObjectName(QStringLiteral("openInvoice"));
        open_->setAutoRaise(true);
        open_->setToolTip(QStringLiteral("Open the invoice"));
        open_->setIcon(ui::materialIcon(QStringLiteral("open_in_new"), palette().color(QPalette::ButtonText), 18));
        connect(open_, &QToolButton::clicked, this, [this, editor = std::move(editor)] { editor(this); });
        row->addWidget(open_);
    }
}

QCoro::Task<> SupplierInvoiceRow::openPdf()
{
    // Turns null if the row is deleted while the URL is being fetched; container_ and the message
    // below may be used only after checking it.
    const QPointer<SupplierInvoiceRow> self(this);
    const auto payables = container_.read(areaRegistryProvider)->services().find<SupplierPayables>();
    std::optional<QString> failure;
    try {
        // Thrown inside the try so that a missing service is reported by the same message as a
        // failed fetch.
        if (!payables)
            throw Error(QStringLiteral("The accounts are not part of this program."));
        const QUrl url = co_await payables->invoicePdfUrl(container_, invoiceId_);
        if (!self)
            co_return;
        if (!container_.read(desktopLauncherProvider)->openUrl(url))
            failure = QStringLiteral("no application opened it");
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (self && failure)
        ui::showTransientMessage(
            this, QStringLiteral("Could not open the invoice PDF: ") + *failure, ui::MessageTone::Error);
}

} // namespace ravelin::suppliers
