/*
 * Lists the supplier payments it was given under supplier headings and lets each be linked to an
 * invoice. The constructor builds the fixed frame once; redraw fills the scrolled part from lines_
 * and the current supplier names, and runs again when the suppliers change. lineRow makes one row
 * and starts the picker from its button. lines_ is not changed after construction, so a redraw
 * regroups the same payments.
 */
#include "screens/finance/bank/supplier_payment_reconcile_sheet.h"

#include "platform/detached_task.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/finance/bank/bank_line_texts.h"
#include "screens/finance/bank/bank_look.h"
#include "screens/finance/bank/ledger_link_recording.h"
#include "state/provider_container.h"
#include "utils/payables/invoice_link_candidates.h"
#include "widgets/dialog_title.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {
const QString kSheetTitle = QStringLiteral("Unlinked Supplier Payments");
}

SupplierPaymentReconcileSheet::SupplierPaymentReconcileSheet(
    state::ProviderContainer& container, QList<BankLedgerEntry> lines, QWidget* parent)
    : QDialog(parent), container_(container), lines_(std::move(lines))
{
    setObjectName(QStringLiteral("supplierPaymentReconcileSheet"));
    setWindowTitle(kSheetTitle);
    setMinimumSize(520, 480);
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(ui::dialogTitle(kSheetTitle, this), 1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // the user did not aim at.
    close->setAutoDefault(false);
    top->addWidget(close);
    column->addLayout(top);
    auto* intro = new QLabel(QStringLiteral("These supplier payments have no confirmed invoice link. Tap \"Link Invoice\" to "
                                            "match each payment to an outstanding invoice."),
        this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    groups_ = new QWidget(scroll);
    groupsLayout_ = new QVBoxLayout(groups_);
    scroll->setWidget(groups_);
    column->addWidget(scroll, 1);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Only the headings depend on the suppliers, but a changed name can also move a group, so the
    // whole list is built again.
    ui::follow(this, container_, suppliersProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

QStringList SupplierPaymentReconcileSheet::headings() const { return headings_; }

void SupplierPaymentReconcileSheet::redraw()
{
    // takeAt hands over the layout item but not its widget, so both are deleted. The stretch at
    // the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = groupsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old buttons have just been deleted, so their pointers must go before the new rows add
    // theirs.
    linkButtons_.clear();
    headings_.clear();
    QHash<QString, QString> names;
    for (const Supplier& supplier : container_.read(suppliersProvider))
        names.insert(supplier.id, supplier.name);
    for (const SupplierPaymentGroup& group : supplierPaymentGroups(lines_, names)) {
        auto* heading = new QLabel(group.heading, groups_);
        heading->setTextFormat(Qt::PlainText);
        heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
        groupsLayout_->addWidget(heading);
        headings_.append(group.heading);
        for (const BankLedgerEntry& line : group.lines)
            groupsLayout_->addWidget(lineRow(line, groups_));
    }
    groupsLayout_->addStretch(1);
}

// Appends its button to linkButtons_, so rows must be made in the order shown for linkButtons() to
// keep its promise.
QWidget* SupplierPaymentReconcileSheet::lineRow(const BankLedgerEntry& line, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    auto* texts = new QVBoxLayout;
    auto* description = new QLabel(line.description, row);
    description->setTextFormat(Qt::PlainText);
    texts->addWidget(description);
    texts->addWidget(new QLabel(bankDate(line.date, kBankLongDate) + QStringLiteral("  \u00b7  ") + unsignedLineAmount(line.amount), row));
    layout->addLayout(texts, 1);
    auto* link = new QPushButton(QStringLiteral("Link Invoice"), row);
    link->setAutoDefault(false);
    layout->addWidget(link);
    linkButtons_.append(link);
    // The line is captured by value: the reference points into the groups redraw is looping over,
    // which are gone by the time of a click.
    connect(link, &QPushButton::clicked, this, [this, line] {
        platform::startDetached(
            [](SupplierPaymentReconcileSheet* sheet, state::ProviderContainer* container, BankLedgerEntry line) -> QCoro::Task<> {
                // The sheet can be destroyed while the picker is awaited, so it is reached only
                // through the QPointer afterwards. The visibility check keeps accept from running
                // on a sheet the user has already closed, and a picker left without a link leaves
                // the sheet open.
                QPointer<SupplierPaymentReconcileSheet> self(sheet);
                const bool linked = co_await pickAndLinkInvoice(sheet, *container, std::move(line));
                if (linked && self && self->isVisible())
                    self->accept();
            }(this, &container_, line),
            QStringLiteral("unlinked supplier payments"));
    });
    return row;
}

} // namespace ravelin::payables
