/*
 * Shows the invoice behind a ledger line's link and offers one button whose meaning depends on
 * whether that invoice is still listed. Each change of the invoice list runs redraw(), which looks
 * the invoice up again and sets stale_, the texts, the colours and the button together. A click
 * then either runs the host's view action or starts clearLink(), which waits for the write and may
 * outlive the card.
 */
#include "screens/finance/bank/linked_invoice_card.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/device_providers.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/invoices_provider.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/provider_follow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::payables {

LinkedInvoiceCard::LinkedInvoiceCard(
    state::ProviderContainer& container, QString lineId, QString invoiceId, std::function<void()> view, QWidget* parent)
    : QFrame(parent), container_(container), lineId_(std::move(lineId)), invoiceId_(std::move(invoiceId)), view_(std::move(view))
{
    setObjectName(QStringLiteral("linkedInvoiceCard"));
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    icon_ = new QLabel(this);
    row->addWidget(icon_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    detail_ = new QLabel(this);
    detail_->setTextFormat(Qt::PlainText);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    action_ = new QPushButton(this);
    action_->setAutoDefault(false);
    row->addWidget(action_);
    // stale_ is read at the time of the click, so this one connection serves both "View" and
    // "Clear".
    connect(action_, &QPushButton::clicked, this, [this] {
        if (!stale_) {
            if (view_)
                view_();
            return;
        }
        // Turned off before the write starts, so a second press cannot start another clear.
        action_->setEnabled(false);
        platform::startDetached(clearLink(), QStringLiteral("stale invoice link"));
    });
    ui::follow(this, container_, invoicesProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

void LinkedInvoiceCard::redraw()
{
    std::optional<Invoice> invoice;
    for (const Invoice& listed : container_.read(invoicesProvider)) {
        if (listed.id == invoiceId_) {
            invoice = listed;
            break;
        }
    }
    stale_ = !invoice;
    // One and a half times the text height: a height of 16 gives an icon of 24.
    const int side = title_->fontMetrics().height() * 3 / 2;
    if (stale_) {
        const QColor orange(0xe6, 0x51, 0x00);
        icon_->setPixmap(ui::materialPixmap(QStringLiteral("link_off"), side, orange, devicePixelRatioF()));
        title_->setText(QStringLiteral("Linked invoice not found \u2014 the link may be stale."));
        title_->setStyleSheet(QStringLiteral("color: %1;").arg(orange.name()));
        detail_->hide();
        action_->setText(QStringLiteral("Clear"));
        // Leaves the button's enabled state alone, so a redraw while a clear is running does not
        // turn "Clear" back on.
        return;
    }
    const bool overdue = invoice->isOverdue(container_.read(clockProvider)());
    const QColor colour = overdue ? QColor(0xc6, 0x28, 0x28) : palette().color(QPalette::WindowText);
    icon_->setPixmap(ui::materialPixmap(overdue ? QStringLiteral("warning") : QStringLiteral("receipt"), side, colour,
        devicePixelRatioF()));
    // A missing number and an empty one are treated alike; the title then names the supplier,
    // which the detail line repeats.
    const bool numbered = invoice->invoiceNumber && !invoice->invoiceNumber->isEmpty();
    title_->setText(QStringLiteral("Linked invoice: ") + (numbered ? *invoice->invoiceNumber : invoice->supplierName));
    QString detail = invoice->supplierName + QStringLiteral(" \u00b7 ") + money::pounds(pence::fromPounds(invoice->invoiceAmount));
    if (overdue)
        detail += QStringLiteral(" \u00b7 OVERDUE");
    detail_->setText(detail);
    detail_->show();
    // The empty style for an invoice that is not overdue takes off the red or orange an earlier
    // redraw may have set.
    const QString tone = overdue ? QStringLiteral("color: %1;").arg(colour.name()) : QString();
    title_->setStyleSheet(tone);
    detail_->setStyleSheet(tone);
    action_->setText(QStringLiteral("View"));
    // Needed when the invoice turns up after "Clear" had switched the button off.
    action_->setEnabled(true);
}

// The card or its dialog can be destroyed during the wait, so after it both are reached only
// through guarded pointers.
QCoro::Task<> LinkedInvoiceCard::clearLink()
{
    QPointer self(this);
    // Looked up before the wait, while the card surely exists; it is null when the window is not a
    // QDialog.
    QPointer<QDialog> host(qobject_cast<QDialog*>(window()));
    try {
        co_await container_.notifier(bankLedgerProvider).clearMatchedInvoice(lineId_);
    } catch (...) {
        if (self)
            self->action_->setEnabled(true);
        // Passed on to the detached task that started this, once the button is ready for another
        // try.
        throw;
    }
    if (host && host->isVisible())
        host->accept();
    else if (self)
        self->action_->setEnabled(true);
}

} // namespace ravelin::payables
