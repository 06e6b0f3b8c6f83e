#include "screens/suppliers/invoice_tab.h"

#include "design/widgets/material_icon.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/supplier_invoices_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/compliance_look.h"
#include "screens/suppliers/section_card.h"
#include "screens/suppliers/service_invoice_upload.h"
#include "screens/suppliers/supplier_invoice_row.h"
#include "widgets/provider_follow.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

QLabel* mutedText(const QString& text, QWidget* parent)
{
    QLabel* label = captionLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QString serviceWording(const std::optional<BankCategory>& expenseType)
{
    const QString expense = expenseType ? bankCategoryLabel(*expenseType) : QStringLiteral("the supplier's expense type");
    return QStringLiteral("Upload a PDF invoice — the details are read automatically and you confirm before saving. "
                          "It is recorded against this supplier and its cost posts to ")
        + expense + QStringLiteral(" when the matching payment is linked.");
}

} // namespace

InvoiceTab::InvoiceTab(state::ProviderContainer& container, QString supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(std::move(supplierId))
{
    setObjectName(QStringLiteral("invoiceTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    column_ = new QVBoxLayout(body);
    column_->setSpacing(12);
    invoices_ = new SectionCard(QString(), QStringLiteral("receipt"), body);
    column_->addWidget(invoices_);
    column_->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    ui::follow(this, container_, suppliersProvider, [this](const auto&) { refreshWayIn(); }, ui::Now::No);
    ui::follow(this, container_, supplierInvoicesForProvider(supplierId_), [this](const auto&) { refreshInvoices(); },
        ui::Now::No);
    refreshWayIn();
    refreshInvoices();
}

InvoiceTab::Kind InvoiceTab::kindNow() const
{
    for (const Supplier& supplier : container_.read(suppliersProvider)) {
        if (supplier.id == supplierId_)
            return supplier.isService ? Kind{true, supplier.expenseType} : Kind{};
    }
    // Gone from the list (deleted on another device): shown as a stock supplier.
    return {};
}

void InvoiceTab::refreshWayIn()
{
    const Kind kind = kindNow();
    if (shown_ == kind)
        return;
    if (shown_ && shown_->service && kind.service) {
        // Only the expense type changed: an upload under way keeps its card.
        shown_ = kind;
        wayInText_->setText(serviceWording(kind.expenseType));
        return;
    }
    shown_ = kind;
    delete wayIn_;
    import_ = nullptr;
    upload_ = nullptr;
    QWidget* body = invoices_->parentWidget();
    if (kind.service) {
        wayIn_ = new SectionCard(QStringLiteral("Add invoice"), QStringLiteral("upload"), body);
        wayInText_ = mutedText(serviceWording(kind.expenseType), wayIn_);
        wayIn_->addChild(wayInText_);
        upload_ = new ServiceInvoiceUploadButton(container_, supplierId_, wayIn_);
        wayIn_->addChild(upload_);
    } else {
        wayIn_ = new SectionCard(QStringLiteral("Invoice Import"), QStringLiteral("receipt"), body);
        wayInText_ = mutedText(QStringLiteral("Import a supplier invoice to update stock levels, cost prices, and "
                                              "optionally create or link a Purchase Order. Nothing is written until "
                                              "the final Commit step."),
            wayIn_);
        wayIn_->addChild(wayInText_);
        import_ = new QPushButton(ui::materialIcon(QStringLiteral("receipt"), palette().color(QPalette::ButtonText), 18),
            QStringLiteral("Start Invoice Import"), wayIn_);
        connect(import_, &QPushButton::clicked, this, [this] {
            container_.notifier(tabManagerProvider)
                .openOrFocus(QStringLiteral("/suppliers/") + supplierId_ + QStringLiteral("/invoice-import"));
        });
        wayIn_->addChild(import_);
    }
    column_->insertWidget(0, wayIn_);
}

void InvoiceTab::refreshInvoices()
{
    const QList<SupplierInvoice> invoices = container_.read(supplierInvoicesForProvider(supplierId_));
    invoices_->setTitle(QStringLiteral("Invoices (") + QString::number(invoices.size()) + u')');
    qDeleteAll(rows_);
    rows_.clear();
    delete empty_;
    empty_ = nullptr;
    if (invoices.isEmpty()) {
        empty_ = mutedText(QStringLiteral("No invoices recorded for this supplier."), invoices_);
        invoices_->addChild(empty_);
        return;
    }
    for (const SupplierInvoice& invoice : invoices) {
        rows_.append(new SupplierInvoiceRow(container_, invoice, invoices_));
        invoices_->addChild(rows_.back());
    }
}

} // namespace ravelin::suppliers
