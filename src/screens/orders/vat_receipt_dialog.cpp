/*
 * Shows an order's VAT receipt and prints it, e-mails it or saves it as a PDF to share. Each
 * action has a plain method that checks and sets a busy flag, then starts a detached coroutine
 * holding the dialog by QPointer, since the dialog may be closed and deleted while the PDF is
 * built. The coroutine takes what it needs before its first co_await and tests the pointer before
 * touching the dialog again. E-mailing and sharing use the same flag, sending_, so they exclude
 * each other, while printing_ is separate. showVatReceiptDialog opens the dialog only when a VAT
 * number is set.
 */
#include "screens/orders/vat_receipt_dialog.h"

#include "design/widgets/material_icon.h"
#include "models/documents/email_outbox_entry.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/branding_provider.h"
#include "providers/documents/email_provider.h"
#include "providers/kernel_settings.h"
#include "providers/platform_providers.h"
#include "providers/print_dialog_provider.h"
#include "services/documents/email_service.h"
#include "state/provider_container.h"
#include "utils/export_service/document_output.h"
#include "utils/money_text.h"
#include "utils/orders/vat_receipt_document.h"
#include "widgets/busy_button.h"
#include "widgets/email_address_dialog.h"
#include "widgets/plain_label.h"
#include "widgets/receipt_more_button.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::orders {

namespace {

// Returns the label it was given, so calls can be nested inside addWidget. The scale multiplies
// the font the label already has: 10 points at 1.4 become 14. The font has to be sized in points,
// as pointSizeF() gives -1 for one sized in pixels. The weight is overwritten either way, so false
// also takes bold off.
QLabel* sized(QLabel* label, qreal scale, bool receiptBold, const char* name = nullptr)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(receiptBold);
    label->setFont(font);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

// Only a cell aligned exactly left wraps, which lets a long description run over several lines
// while quantities and amounts stay on one.
QLabel* cell(const QString& text, QWidget* parent, Qt::Alignment alignment, bool receiptBold = false)
{
    QLabel* label = sized(ui::plainLabel(text, parent), 1.0, receiptBold);
    label->setWordWrap(alignment == Qt::AlignLeft);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

// The order and the seller's details are kept as the dialog's own copies, so a change of settings
// while it is open does not alter the receipt. The container is held by reference and must outlive
// the dialog and also an e-mail still being prepared after it closes.
VatReceiptDialog::VatReceiptDialog(state::ProviderContainer& container, ShopifyOrder order, QString shopName,
    QString vatNumber, QString businessAddress, QWidget* parent)
    : QDialog(parent)
    , container_(container)
    , order_(std::move(order))
    , shopName_(std::move(shopName))
    , vatNumber_(std::move(vatNumber))
    , businessAddress_(std::move(businessAddress))
{
    setObjectName(QStringLiteral("vatReceiptDialog"));
    setWindowTitle(QStringLiteral("VAT Receipt — ") + order_.name);
    setMaximumSize(580, 720);
    resize(580, 720);
    failureTimer_.setSingleShot(true);
    build();
}

void VatReceiptDialog::build()
{
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ink));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    bar->addWidget(sized(ui::plainLabel(windowTitle(), this), 1.2, true, "dialogTitle"), 1);
    print_ = new ui::BusyButton(QString(), this);
    print_->setObjectName(QStringLiteral("printButton"));
    print_->setToolTip(QStringLiteral("Print"));
    print_->setIcon(ui::materialIcon(QStringLiteral("print"), ink));
    send_ = new ui::BusyButton(QString(), this);
    send_->setObjectName(QStringLiteral("sendButton"));
    // A missing address and an empty one count alike: in both cases the send button asks for an
    // address, as sendEmail does.
    const bool hasEmail = order_.email && !order_.email->isEmpty();
    send_->setToolTip(
        ui::plainToolTip(hasEmail ? QStringLiteral("Email to ") + *order_.email : QStringLiteral("Email the receipt…")));
    send_->setIcon(ui::materialIcon(QStringLiteral("send"), ink));
    // The first action asks for an address even when the order has one; the second saves the PDF
    // and opens an e-mail to attach it to.
    more_ = ui::receiptMoreButton(this, ink, [this] { sendEmail(true); }, [this] { shareEmail(); });
    moreMenu_ = more_->menu();
    connect(print_, &QPushButton::clicked, this, &VatReceiptDialog::print);
    connect(send_, &QPushButton::clicked, this, [this] { sendEmail(false); });
    bar->addWidget(print_);
    bar->addWidget(send_);
    bar->addWidget(more_);
    layout->addLayout(bar);
    // Placed above the scroll area, so the notice stays in view wherever the receipt is scrolled
    // to.
    addFailureNotice(layout);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget(scroll);
    auto* column = new QVBoxLayout(host);
    addHeading(column, host);
    addCustomer(column, host);
    addRows(column, host);
    column->addStretch(1);
    scroll->setWidget(host);
    layout->addWidget(scroll, 1);
    // Needs print_, send_ and more_, so it has to come after they are made.
    refresh();
}

// The seller's side takes the spare width and the order's side keeps to the right. An empty
// business address leaves no blank line; the VAT number is not tested here because
// showVatReceiptDialog has already turned an empty one away.
void VatReceiptDialog::addHeading(QVBoxLayout* column, QWidget* host)
{
    auto* heading = new QHBoxLayout;
    auto* seller = new QVBoxLayout;
    seller->addWidget(sized(ui::plainLabel(shopName_, host), 1.4, true, "shopName"));
    if (!businessAddress_.isEmpty())
        seller->addWidget(sized(ui::plainLabel(businessAddress_, host), 0.85, false, "businessAddress"));
    seller->addWidget(sized(ui::plainLabel(QStringLiteral("VAT Reg: ") + vatNumber_, host), 0.85, true, "vatReg"));
    heading->addLayout(seller, 1);
    auto* receipt = new QVBoxLayout;
    for (QLabel* label : {sized(ui::plainLabel(QStringLiteral("VAT RECEIPT"), host), 1.0, true),
             sized(ui::plainLabel(order_.name, host), 1.0, false, "orderName"),
             sized(ui::plainLabel(orderDate(order_), host), 1.0, false, "orderDate")}) {
        label->setAlignment(Qt::AlignRight);
        receipt->addWidget(label);
    }
    heading->addLayout(receipt);
    column->addLayout(heading);
}

// With neither a name nor an address the whole block is left out, its rule and heading included.
// One of the two is enough to show it.
void VatReceiptDialog::addCustomer(QVBoxLayout* column, QWidget* host)
{
    const VatReceiptFigures figures = VatReceiptFigures::of(order_);
    if (figures.customer.isEmpty() && figures.customerAddress.isEmpty())
        return;
    auto* rule = new QFrame(host);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    column->addWidget(sized(ui::plainLabel(QStringLiteral("Customer"), host), 0.85, true, "customerLabel"));
    if (!figures.customer.isEmpty())
        column->addWidget(sized(ui::plainLabel(figures.customer, host), 1.0, false, "customerLine"));
    if (!figures.customerAddress.isEmpty())
        column->addWidget(sized(ui::plainLabel(figures.customerAddress, host), 1.0, false, "customerAddress"));
}

void VatReceiptDialog::addRows(QVBoxLayout* column, QWidget* host)
{
    const VatReceiptFigures figures = VatReceiptFigures::of(order_);
    auto* table = new QWidget(host);
    table->setObjectName(QStringLiteral("receiptRows"));
    auto* grid = new QGridLayout(table);
    grid->setColumnStretch(0, 1);
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
    const QString headings[] = {QStringLiteral("Description"), QStringLiteral("Qty"), QStringLiteral("Net"),
        QStringLiteral("VAT (20%)"), QStringLiteral("Total")};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(cell(headings[c], table, alignments[c], true), 0, c);
    // Row 0 holds the headings, so the order's rows start at 1.
    int r = 1;
    for (const VatReceiptRow& row : figures.rows) {
        // Net is worked out from the other two amounts, so net and VAT add up to the total on each
        // row: a total of 1200 pence with 200 of VAT shows 1000 net.
        const QString texts[] = {row.description, QString::number(row.quantity),
            money::total(row.totalPence - row.vatPence), money::total(row.vatPence), money::total(row.totalPence)};
        for (int c = 0; c < 5; ++c)
            grid->addWidget(cell(texts[c], table, alignments[c]), r, c);
        ++r;
    }
    column->addWidget(table);

    auto* totals = new QWidget(host);
    totals->setObjectName(QStringLiteral("receiptTotals"));
    auto* totalGrid = new QGridLayout(totals);
    totalGrid->setColumnStretch(0, 1);
    // The object name goes on the amount, not on its label. The row is given by the caller: 0 and
    // 1 for net and VAT, 2 is left for the rule across both columns, and 3 takes the emphasised
    // gross total.
    auto addTotal = [&](int at, const QString& label, qint64 pence, bool emphasised, const char* name) {
        const qreal scale = emphasised ? 1.15 : 1.0;
        totalGrid->addWidget(sized(cell(label, totals, Qt::AlignRight), scale, emphasised), at, 0);
        totalGrid->addWidget(sized(cell(money::total(pence), totals, Qt::AlignRight), scale, emphasised, name), at, 1);
    };
    addTotal(0, QStringLiteral("Net (excl. VAT)"), figures.totals.netPence, false, "totalNet");
    addTotal(1, figures.totals.rate.label(), figures.totals.vatPence, false, "totalVat");
    auto* rule = new QFrame(totals);
    rule->setFrameShape(QFrame::HLine);
    totalGrid->addWidget(rule, 2, 0, 1, 2);
    addTotal(3, QStringLiteral("Total (incl. VAT)"), figures.totals.grossPence, true, "totalGross");
    column->addWidget(totals);

    QLabel* note = ui::plainLabel(
        QStringLiteral("This document is a VAT receipt confirming payment has been received."), host);
    note->setObjectName(QStringLiteral("receiptNote"));
    note->setStyleSheet(QStringLiteral("color:#757575;"));
    column->addWidget(note);
}

// Starts hidden and appears through showFailure when an e-mail could not be queued. Its Share
// button offers the other way out: the saved PDF, attached by hand.
void VatReceiptDialog::addFailureNotice(QVBoxLayout* column)
{
    failure_ = new QFrame(this);
    failure_->setObjectName(QStringLiteral("emailFailure"));
    failure_->setStyleSheet(QStringLiteral("#emailFailure{background:#EF6C00;border-radius:6px;}"
                                           "#emailFailure QLabel{color:white;}"));
    auto* row = new QHBoxLayout(failure_);
    failureText_ = ui::plainLabel(QString(), failure_);
    failureText_->setObjectName(QStringLiteral("emailFailureText"));
    row->addWidget(failureText_, 1);
    auto* share = new QPushButton(QStringLiteral("Share"), failure_);
    share->setObjectName(QStringLiteral("emailFailureShare"));
    row->addWidget(share);
    failure_->hide();
    connect(share, &QPushButton::clicked, this, [this] {
        failure_->hide();
        shareEmail();
    });
    connect(&failureTimer_, &QTimer::timeout, failure_, &QWidget::hide);
    column->addWidget(failure_);
}

void VatReceiptDialog::showFailure(const QString& text)
{
    failureText_->setText(text);
    failure_->show();
    // Starting a running timer begins its time again, so a second failure is also shown for its
    // full 8 seconds.
    failureTimer_.start(8000);
}

// Brings the buttons into line with the two flags, so it must follow each change of either. The
// menu is disabled along with sending because both its actions use sending_; printing stays
// available meanwhile.
void VatReceiptDialog::refresh()
{
    print_->setBusy(printing_);
    send_->setBusy(sending_);
    more_->setEnabled(!sending_);
}

// The day is that of the machine's local time, with English month names whatever the system's
// language. An order made at 23:30 UTC on 30 June 2025 reads "01 July 2025" on a machine set to
// British time.
QString VatReceiptDialog::orderDate(const ShopifyOrder& order)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom)
        .toString(order.createdAt.toLocalTime().date(), QStringLiteral("dd MMMM yyyy"));
}

QString VatReceiptDialog::subject(const ShopifyOrder& order)
{
    return QStringLiteral("VAT Receipt — ") + order.name + QStringLiteral(" (") + orderDate(order) + u')';
}

// Used by the queued e-mail, which carries the PDF itself, and by sharing, where the user attaches
// the saved file.
QString VatReceiptDialog::body(const ShopifyOrder& order, const QString& shopName)
{
    return QStringLiteral("Dear Customer,\n\nPlease find your VAT receipt for order ") + order.name
        + QStringLiteral(" attached.\n\nThank you for your order.\n\n") + shopName;
}

// The returned function holds copies and not the dialog, so the PDF can still be built after the
// dialog is gone.
std::function<QCoro::Task<QByteArray>()> VatReceiptDialog::pdf() const
{
    return [businessAddress = businessAddress_, order = order_, shopName = shopName_, vatNumber = vatNumber_]() {
        return buildVatReceiptPdf(businessAddress, order, shopName, vatNumber);
    };
}

void VatReceiptDialog::print()
{
    if (printing_)
        return;
    // Set before the coroutine is called, because a QCoro task runs at once up to its first
    // suspension. Set afterwards, the flag could overwrite the reset of a run that had already
    // finished and leave the button busy.
    printing_ = true;
    refresh();
    platform::startDetached(printing(QPointer(this)), QStringLiteral("VAT receipt print"));
}

QCoro::Task<> VatReceiptDialog::printing(QPointer<VatReceiptDialog> dialog)
{
    // The dialog is certain to exist only until the first suspension, so everything read from it
    // is read here. The pdf function stays in the coroutine's frame, which keeps its copies alive
    // while the document is built.
    const PdfPrintDialog printDialog = dialog->container_.read(pdfPrintDialogProvider);
    const auto pdf = dialog->pdf();
    const QString fileName = vatReceiptFileName(dialog->order_);
    QString failure;
    try {
        QCoro::Task<QByteArray> building = pdf();
        const QByteArray bytes = co_await std::move(building);
        // Closing the receipt while the PDF is being built drops the print. Sending and sharing
        // differ: they carry on without the dialog.
        if (dialog)
            co_await printDialog(bytes, fileName);
    } catch (const std::exception& e) {
        failure = QStringLiteral("Print failed: ") + errorMessage(e);
    }
    // A failure is kept as text until here, so that the flag is cleared on both outcomes before
    // the message appears. With the dialog gone there is nowhere to show it and it is dropped.
    if (!dialog)
        co_return;
    dialog->printing_ = false;
    dialog->refresh();
    if (!failure.isEmpty())
        ui::showTransientMessage(dialog, failure, ui::MessageTone::Error);
}

// Goes straight to send when the order has an address and another was not asked for; otherwise it
// asks first, with the order's address, if there is one, passed to the address dialog.
void VatReceiptDialog::sendEmail(bool anotherAddress)
{
    if (sending_ || addressDialog_)
        return;
    const QString email = order_.email.value_or(QString());
    if (!anotherAddress && !email.isEmpty()) {
        send(email, false);
        return;
    }
    auto* ask = new ui::EmailAddressDialog(email, this);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    addressDialog_ = ask;
    // An empty answer sends nothing. The flag is passed on unchanged, so an address typed in only
    // because the order had none still counts as the main button's and takes its id through idFor,
    // not resendId.
    connect(ask, &QDialog::accepted, this, [this, ask, anotherAddress] {
        const QString address = ask->address();
        if (!address.isEmpty())
            send(address, anotherAddress);
    });
    ask->open();
}

void VatReceiptDialog::send(QString address, bool anotherAddress)
{
    // Tested again because the address dialog answers some time after sendEmail made its own
    // check.
    if (sending_)
        return;
    sending_ = true;
    failure_->hide();
    refresh();
    platform::startDetached(sending(QPointer(this), std::move(address), anotherAddress), QStringLiteral("VAT receipt e-mail"));
}

// The address is taken by value so that it lives in the coroutine's frame until the closing
// message. Any exception on the way ends in the failure notice, which offers sharing instead.
QCoro::Task<> VatReceiptDialog::sending(QPointer<VatReceiptDialog> dialog, QString address, bool anotherAddress)
{
    state::ProviderContainer& container = dialog->container_;
    const ShopifyOrder order = dialog->order_;
    EmailRequest request;
    request.to = {address};
    request.subject = subject(order);
    request.bodyText = body(order, dialog->shopName_);
    request.category = EmailCategory::vatReceipt;
    // Only a starting point, derived from the order: the id really used is chosen below, once the
    // recipients are known.
    request.emailId = EmailIds::vatReceipt(order.id);
    request.relatedType = QStringLiteral("shopify_order");
    request.relatedId = order.id;
    if (const std::optional<AppUser> user = container.read(currentAppUserProvider))
        request.requestedByName = user->name;
    const auto pdf = dialog->pdf();
    QString failure;
    try {
        const EmailService service = co_await resolveEmailServiceFor(container);
        // An id serves one set of recipients: another address takes the next free one,
        // and so does the main button's when the receipt went to someone else before.
        QCoro::Task<QString> choosing = anotherAddress ? service.resendId(request.emailId, request.to)
                                                       : service.idFor(request.emailId, request.to);
        request.emailId = co_await std::move(choosing);
        QCoro::Task<QByteArray> building = pdf();
        const QByteArray bytes = co_await std::move(building);
        // Has to follow the choice of id, since the attachment is prepared under the id the
        // request will carry.
        QCoro::Task<EmailAttachment> preparing = service.prepareAttachment(bytes, request.emailId, vatReceiptFileName(order));
        request.attachments.append(co_await std::move(preparing));
        // Queueing comes last, so a failure in building the PDF or preparing the attachment means
        // this run enqueues no e-mail.
        QCoro::Task<QString> queueing = service.enqueue(request);
        co_await std::move(queueing);
    } catch (const std::exception& e) {
        failure = QStringLiteral("Could not email it: ") + errorMessage(e);
    }
    if (!dialog)
        co_return;
    dialog->sending_ = false;
    dialog->refresh();
    if (failure.isEmpty())
        ui::showTransientMessage(dialog, QStringLiteral("Receipt emailed to ") + address);
    else
        dialog->showFailure(failure);
}

// Takes the same flag as send, so the send button shows as busy during a share and no e-mail can
// be started beside it.
void VatReceiptDialog::shareEmail()
{
    if (sending_)
        return;
    sending_ = true;
    refresh();
    platform::startDetached(sharing(QPointer(this)), QStringLiteral("VAT receipt share"));
}

QCoro::Task<> VatReceiptDialog::sharing(QPointer<VatReceiptDialog> dialog)
{
    const ShopifyOrder order = dialog->order_;
    const QString fileName = vatReceiptFileName(order);
    const DocumentOutput output(dialog->container_.read(desktopLauncherProvider));
    const QString text = body(order, dialog->shopName_);
    const auto pdf = dialog->pdf();
    QString failure;
    try {
        QCoro::Task<QByteArray> building = pdf();
        const QByteArray bytes = co_await std::move(building);
        // An order without an address passes an empty one on, leaving the recipient unset. The
        // save goes ahead even if the dialog has been closed by now.
        QCoro::Task<QString> saving
            = output.saveAndEmailPdf(bytes, fileName, text, order.email.value_or(QString()), subject(order));
        co_await std::move(saving);
    } catch (const std::exception& e) {
        failure = QStringLiteral("Email failed: ") + errorMessage(e);
    }
    if (!dialog)
        co_return;
    dialog->sending_ = false;
    dialog->refresh();
    if (failure.isEmpty())
        ui::showTransientMessage(dialog,
            QStringLiteral("PDF saved to Downloads (") + fileName + QStringLiteral("). Please attach it to the email."),
            ui::MessageTone::Normal, 6000);
    else
        ui::showTransientMessage(dialog, failure, ui::MessageTone::Error);
}

// Returns null, after telling the user, when no VAT number is set. Otherwise it returns at once
// with the dialog open, and the dialog deletes itself on closing, so a caller that keeps the
// pointer should keep it in a QPointer.
VatReceiptDialog* showVatReceiptDialog(QWidget* parent, state::ProviderContainer& container, const ShopifyOrder& order)
{
    const QString vatNumber = container.read(vatNumberProvider);
    if (vatNumber.isEmpty()) {
        ui::showTransientMessage(
            parent, QStringLiteral("Please set your VAT number in Settings → Business Details first."));
        return nullptr;
    }
    auto* dialog = new VatReceiptDialog(
        container, order, container.read(brandingProvider).shopName, vatNumber, container.read(businessAddressProvider), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace ravelin::orders
