/*
 * Works out what a bank line's link chip says and draws it. linkChipLook turns the line and the
 * three provider lists into a label, icon and tone, and redraw puts that look on the two labels. A
 * change in a followed list, or a new line through setLine, leads back to redraw, so look_ matches
 * what is drawn. A left click then goes by look_ to decide whether the picker opens.
 */
#include "screens/finance/bank/supplier_link_chip.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/payables/expense_payees_provider.h"
#include "providers/payables/invoices_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/finance/bank/ledger_link_recording.h"
#include "state/provider_container.h"
#include "utils/payables/invoice_link_candidates.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace ravelin::payables {

namespace {

// The first record with the id wins; an id that is not in the list gives the fallback.
template <typename Record>
QString nameOf(const QList<Record>& records, const QString& id, const QString& fallback)
{
    for (const Record& record : records) {
        if (record.id == id)
            return record.name;
    }
    return fallback;
}

QColor toneColour(LinkChipLook::Tone tone)
{
    switch (tone) {
    case LinkChipLook::Tone::teal:
        return QColor(0x00, 0x79, 0x6b);
    case LinkChipLook::Tone::amber:
        return QColor(0xb2, 0x6a, 0x00);
    case LinkChipLook::Tone::grey:
        break;
    }
    return QColor(0x75, 0x75, 0x75);
}

} // namespace

LinkChipLook linkChipLook(const BankLedgerEntry& line, const QList<Invoice>& invoices, const QList<Supplier>& suppliers,
    const QList<ExpensePayee>& payees)
{
    // A recorded link outranks a suggestion. The label is replaced only when the invoice is in the
    // list, so a link to an absent invoice reads "Linked", and is still teal and closed to taps.
    if (line.matchedInvoiceId) {
        QString label = QStringLiteral("Linked");
        for (const Invoice& invoice : invoices) {
            if (invoice.id == *line.matchedInvoiceId) {
                label = invoice.supplierName;
                break;
            }
        }
        return {label, QStringLiteral("link"), LinkChipLook::Tone::teal, false};
    }
    const std::optional<QString> party = suggestedPartyOf(line);
    const QString unlinked = QStringLiteral("Unlinked");
    // An expense line's party is looked up among the payees, another line's among the suppliers.
    // An id found in neither place reads "Unlinked" but stays amber and opens the picker.
    if (party) {
        const QString name = isExpenseLine(line) ? nameOf(payees, *party, unlinked) : nameOf(suppliers, *party, unlinked);
        return {name, QStringLiteral("link_off"), LinkChipLook::Tone::amber, true};
    }
    return {isExpenseLine(line) ? QStringLiteral("No receipt linked") : QStringLiteral("No invoice linked"),
        QStringLiteral("help_outline"), LinkChipLook::Tone::grey, true};
}

SupplierLinkChip::SupplierLinkChip(state::ProviderContainer& container, BankLedgerEntry line, QWidget* parent)
    : QWidget(parent), container_(container), line_(std::move(line))
{
    setObjectName(QStringLiteral("supplierLinkChip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    icon_ = new QLabel(this);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    row->addWidget(icon_);
    row->addWidget(label_);
    // One generic lambda serves three list types; it can ignore the value it is given because
    // redraw reads all three lists again.
    const auto changed = [this](const auto&) { redraw(); };
    ui::follow(this, container_, invoicesProvider, changed, ui::Now::No);
    ui::follow(this, container_, suppliersProvider, changed, ui::Now::No);
    ui::follow(this, container_, expensePayeesProvider, changed, ui::Now::No);
    redraw();
}

void SupplierLinkChip::setLine(BankLedgerEntry line)
{
    line_ = std::move(line);
    redraw();
}

void SupplierLinkChip::redraw()
{
    look_ = linkChipLook(line_, container_.read(invoicesProvider), container_.read(suppliersProvider),
        container_.read(expensePayeesProvider));
    const QColor colour = toneColour(look_.tone);
    label_->setText(look_.label);
    label_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    // The icon is as tall as the label's text, and is drawn for the screen's pixel ratio so that
    // it stays sharp on a dense display.
    const int side = label_->fontMetrics().height();
    icon_->setPixmap(ui::materialPixmap(look_.icon, side, colour, devicePixelRatioF()));
    setCursor(look_.opensPicker ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SupplierLinkChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !look_.opensPicker)
        return;
    // The lambda captures nothing and takes what it needs as parameters: those are copied into the
    // coroutine's frame, while captures would end with the temporary lambda at the first
    // suspension. The line is a copy, so a setLine while the picker is open does not change which
    // line is being linked.
    platform::startDetached(
        [](QWidget* host, state::ProviderContainer* container, BankLedgerEntry line) -> QCoro::Task<> {
            co_await pickAndLinkInvoice(host, *container, std::move(line));
        }(this, &container_, line_),
        QStringLiteral("bank ledger link chip"));
}

} // namespace ravelin::payables
