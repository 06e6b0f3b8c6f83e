#include "screens/pos/receipt_screen.h"

#include "providers/shell/till_idle_providers.h"
#include "screens/pos/help/pos_receipt_help.h"
#include "screens/pos/missing_sale_page.h"
#include "screens/pos/till_dialog_parts.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "models/documents/email_outbox_entry.h"
#include "navigation/page_context.h"
#include "navigation/router.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/branding_provider.h"
#include "providers/device_providers.h"
#include "providers/kernel_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/documents/email_provider.h"
#include "providers/platform_providers.h"
#include "providers/pos/receipt_printer.h"
#include "providers/accounts/staff_providers.h"
#include "providers/pos/till_receipt_document.h"
#include "services/documents/email_service.h"
#include "state/provider_container.h"
#include "utils/export_service/document_output.h"
#include "utils/pos/till_documents.h"
#include "utils/till_money.h"
#include "utils/vat_breakdown.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/page_header.h"
#include "widgets/pdf_printing.h"
#include "widgets/provider_follow.h"
#include "widgets/scannable_qr_card.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::pos {

namespace {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

QFrame* card(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// One label-and-value row of the receipt card; gives the value's label.
QLabel* addRow(QGridLayout* grid, const QString& label, const QString& value, const char* name, QWidget* parent,
    bool bold = false, qreal scale = 1.0)
{
    const int row = grid->rowCount();
    QLabel* left = wrappedTextLabel(label, parent);
    QLabel* right = wrappedTextLabel(value, parent, name);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold || scale != 1.0) {
        for (QLabel* l : {left, right}) {
            QFont f = l->font();
            f.setBold(bold);
            if (scale != 1.0)
                f.setPointSizeF(f.pointSizeF() * scale);
            l->setFont(f);
        }
    }
    grid->addWidget(left, row, 0);
    grid->addWidget(right, row, 1);
    return right;
}

void addDivider(QGridLayout* grid, QWidget* parent) { grid->addWidget(divider(parent), grid->rowCount(), 0, 1, 2); }

} // namespace

EmailAddressDialog::EmailAddressDialog(const QString& prefill, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("emailAddressDialog"));
    setWindowTitle(QStringLiteral("Email the receipt to"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::dialogTitle(QStringLiteral("Email the receipt to"), this));
    layout->addWidget(wrappedTextLabel(QStringLiteral("Email address"), this));
    field_ = new QLineEdit(prefill, this);
    field_->setObjectName(QStringLiteral("emailAddressField"));
    field_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    field_->setMinimumWidth(320);
    layout->addWidget(field_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    send_ = buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
    send_->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(send_, &QPushButton::clicked, this, &QDialog::accept);
    connect(field_, &QLineEdit::returnPressed, this, &QDialog::accept);
    layout->addWidget(buttons);
    field_->setFocus();
}

QString EmailAddressDialog::address() const { return field_->text().trimmed(); }

QString PosReceiptScreen::methodSubtitle(PosPaymentMethod method)
{
    switch (method) {
    case PosPaymentMethod::tapToPay:
        return QStringLiteral("Stripe Terminal — Tap to Pay");
    case PosPaymentMethod::wisepad3:
        return QStringLiteral("Stripe Terminal — WisePad 3");
    case PosPaymentMethod::cash:
        return QStringLiteral("Cash");
    case PosPaymentMethod::externalCard:
        return QStringLiteral("External card terminal");
    }
    return QString();
}

QString PosReceiptScreen::receiptFileName(const QString& orderName)
{
    return QStringLiteral("receipt_") + QString(orderName).remove(QLatin1Char('#')) + QStringLiteral(".pdf");
}

PosReceiptScreen::PosReceiptScreen(
    state::ProviderContainer& container, navigation::Router& router, PosReceiptArgs args, QWidget* parent)
    : QWidget(parent), KeepScreenAwake(container.read(tillIdleProvider)), container_(container), router_(&router),
      args_(std::move(args))
{
    setObjectName(QStringLiteral("posReceiptScreen"));
    failureTimer_.setSingleShot(true);
    build();
    ui::follow(this, container_, vatNumberProvider, [this](const QString& number) { showVat(number); });
    refresh();
}

void PosReceiptScreen::build()
{
    const PosPaymentResult& result = args_.result;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Receipt"), ui::PageHeader::Back::None, this);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showPosReceiptHelp(this); });
    outer->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* page = new QHBoxLayout(content);
    auto* columnHost = new QWidget(content);
    columnHost->setMaximumWidth(520);
    auto* column = new QVBoxLayout(columnHost);
    column->setSpacing(12);
    page->addStretch();
    page->addWidget(columnHost, 1);
    page->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The success badge.
    const QColor good = palette().color(QPalette::Highlight);
    auto* check = new QLabel(columnHost);
    check->setPixmap(ui::materialPixmap(QStringLiteral("check_circle"), 64, good));
    check->setAlignment(Qt::AlignCenter);
    column->addWidget(check);
    QLabel* success = wrappedTextLabel(QStringLiteral("Payment successful"), columnHost, "successTitle");
    QFont big = success->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    success->setFont(big);
    success->setAlignment(Qt::AlignCenter);
    column->addWidget(success);
    QLabel* subtitle = wrappedTextLabel(methodSubtitle(result.method), columnHost, "methodSubtitle");
    subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle);

    // The receipt card.
    QFrame* receipt = card(columnHost, "receiptCard");
    auto* grid = new QGridLayout(receipt);
    grid->setColumnStretch(0, 1);
    addRow(grid, QStringLiteral("Order"), result.orderName, "orderName", receipt, true);
    addDivider(grid, receipt);
    addRow(grid, QStringLiteral("Payment"), posPaymentMethodLabel(result.method), "paymentLabel", receipt);
    if (const std::optional<QString> cardText = result.cardDisplay())
        addRow(grid, QStringLiteral("Card"), *cardText, "cardDisplay", receipt);
    const qint64 salePence = result.amountPence - result.tipPence;
    addRow(grid, QStringLiteral("Sale total"), till_money::pounds(salePence), "saleTotal", receipt);
    if (result.tipPence > 0)
        addRow(grid, QStringLiteral("Gratuity"), till_money::pounds(result.tipPence), "gratuity", receipt);
    addDivider(grid, receipt);
    addRow(grid, QStringLiteral("Total charged"), till_money::pounds(result.amountPence), "totalCharged", receipt, true, 1.25);
    if (result.method == PosPaymentMethod::cash && result.changePence() > 0) {
        QLabel* change = addRow(grid, QStringLiteral("Change due"), till_money::pounds(result.changePence()), "changeDue", receipt);
        QFont bold = change->font();
        bold.setBold(true);
        change->setFont(bold);
        change->setStyleSheet(QStringLiteral("color:%1;").arg(good.name()));
        if (auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(grid->rowCount() - 1, 0)->widget()))
            label->setStyleSheet(QStringLiteral("color:%1;").arg(good.name()));
    }
    vat_ = new QWidget(receipt);
    vat_->setObjectName(QStringLiteral("vatBreakdown"));
    auto* vatGrid = new QGridLayout(vat_);
    vatGrid->setContentsMargins(0, 0, 0, 0);
    vatGrid->setColumnStretch(0, 1);
    addDivider(vatGrid, vat_);
    vatGrid->addWidget(wrappedTextLabel(QStringLiteral("VAT breakdown"), vat_), vatGrid->rowCount(), 0, 1, 2);
    vatNet_ = addRow(vatGrid, QStringLiteral("Net (excl. VAT)"), QString(), "vatNet", vat_);
    vatAmount_ = addRow(vatGrid, QStringLiteral("VAT @ 20%"), QString(), "vatAmount", vat_);
    vatTotal_ = addRow(vatGrid, QStringLiteral("Total (incl. VAT)"), QString(), "vatTotal", vat_, true);
    vatNumber_ = wrappedTextLabel(QString(), vat_, "vatNumber");
    vatGrid->addWidget(vatNumber_, vatGrid->rowCount(), 0, 1, 2);
    grid->addWidget(vat_, grid->rowCount(), 0, 1, 2);
    column->addWidget(receipt);

    // A gift card sold in the sale, handed over.
    if (args_.giftCardValuePence > 0) {
        QFrame* gift = card(columnHost, "giftCardCard");
        auto* giftColumn = new QVBoxLayout(gift);
        auto* titleRow = new QHBoxLayout;
        auto* icon = new QLabel(gift);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("card_giftcard"), 24, good));
        titleRow->addWidget(icon);
        titleRow->addWidget(wrappedTextLabel(QStringLiteral("Gift card — ") + till_money::pounds(args_.giftCardValuePence), gift, "giftCardTitle"), 1);
        giftColumn->addLayout(titleRow);
        if (args_.canPrintGiftCard()) {
            giftColumn->addWidget(wrappedTextLabel(QStringLiteral("Give the customer their gift card — print it as a QR the till can "
                                                       "scan to redeem, or email it."),
                gift, "giftCardHint"));
            auto* qr = new ui::ScannableQrCard(args_.giftCardCode, std::nullopt, 160, false, gift);
            giftColumn->addWidget(qr, 0, Qt::AlignHCenter);
            auto* buttons = new QHBoxLayout;
            printGiftCard_ = new ui::BusyButton(QStringLiteral("Print gift card"), gift);
            printGiftCard_->setObjectName(QStringLiteral("printGiftCardButton"));
            printGiftCard_->setIcon(ui::materialIcon(QStringLiteral("print"), palette().color(QPalette::ButtonText)));
            emailGiftCard_ = new ui::BusyButton(QStringLiteral("Email gift card"), gift);
            emailGiftCard_->setObjectName(QStringLiteral("emailGiftCardButton"));
            emailGiftCard_->setIcon(ui::materialIcon(QStringLiteral("send"), palette().color(QPalette::ButtonText)));
            connect(printGiftCard_, &QPushButton::clicked, this, &PosReceiptScreen::printGiftCard);
            connect(emailGiftCard_, &QPushButton::clicked, this, &PosReceiptScreen::emailGiftCard);
            buttons->addWidget(printGiftCard_);
            buttons->addWidget(emailGiftCard_);
            giftColumn->addLayout(buttons);
        } else {
            giftColumn->addWidget(wrappedTextLabel(QStringLiteral("Issued and emailed to the customer."), gift, "giftCardHint"));
        }
        column->addWidget(gift);
    }

    // The customer's loyalty balance after this sale.
    if (args_.loyaltyAccount) {
        QFrame* loyalty = card(columnHost, "loyaltyCard");
        auto* row = new QHBoxLayout(loyalty);
        auto* icon = new QLabel(loyalty);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("star"), 24, good));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->addWidget(wrappedTextLabel(QStringLiteral("Loyalty points earned"), loyalty));
        texts->addWidget(wrappedTextLabel(QString::number(args_.loyaltyAccount->pointsBalance) + QStringLiteral(" points total"),
            loyalty, "pointsTotal"));
        row->addLayout(texts, 1);
        column->addWidget(loyalty);
    }

    // The actions.
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* actions = new QHBoxLayout;
    print_ = new ui::BusyButton(QStringLiteral("Print"), columnHost);
    print_->setObjectName(QStringLiteral("printButton"));
    print_->setIcon(ui::materialIcon(QStringLiteral("print"), ink));
    email_ = new ui::BusyButton(QStringLiteral("Email"), columnHost);
    email_->setObjectName(QStringLiteral("emailButton"));
    email_->setIcon(ui::materialIcon(QStringLiteral("send"), ink));
    more_ = new QToolButton(columnHost);
    more_->setObjectName(QStringLiteral("moreButton"));
    more_->setToolTip(QStringLiteral("More"));
    more_->setIcon(ui::materialIcon(QStringLiteral("more_vert"), ink));
    more_->setPopupMode(QToolButton::InstantPopup);
    moreMenu_ = new QMenu(more_);
    QAction* different = moreMenu_->addAction(QStringLiteral("Send to a different address…"));
    QAction* share = moreMenu_->addAction(QStringLiteral("Share / attach manually"));
    more_->setMenu(moreMenu_);
    connect(print_, &QPushButton::clicked, this, &PosReceiptScreen::printReceipt);
    connect(email_, &QPushButton::clicked, this, [this] { emailReceipt(false, 0); });
    connect(different, &QAction::triggered, this, [this] { emailReceipt(true, 2); });
    connect(share, &QAction::triggered, this, &PosReceiptScreen::shareReceipt);
    actions->addWidget(print_, 1);
    actions->addWidget(email_, 1);
    actions->addWidget(more_);
    column->addLayout(actions);

    if (const std::optional<QString> to = customerEmail()) {
        auto* info = new QHBoxLayout;
        auto* icon = new QLabel(columnHost);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("info"), 18, ink));
        info->addWidget(icon, 0, Qt::AlignTop);
        info->addWidget(wrappedTextLabel(QStringLiteral("Shopify has already emailed the order confirmation to ") + *to +
                                  QStringLiteral(". Only email again if they have asked for the itemised receipt."),
                            columnHost, "confirmationNotice"),
            1);
        column->addLayout(info);
    }

    // A failed e-mail, with the way to attach the receipt by hand.
    failure_ = new QFrame(columnHost);
    failure_->setObjectName(QStringLiteral("emailFailure"));
    failure_->setStyleSheet(QStringLiteral("#emailFailure{background:#EF6C00;border-radius:6px;}"
                                           "#emailFailure QLabel{color:white;}"));
    auto* failureRow = new QHBoxLayout(failure_);
    failureText_ = wrappedTextLabel(QString(), failure_, "emailFailureText");
    failureRow->addWidget(failureText_, 1);
    failureShare_ = new QPushButton(QStringLiteral("Share"), failure_);
    failureShare_->setObjectName(QStringLiteral("emailFailureShare"));
    failureRow->addWidget(failureShare_);
    failure_->hide();
    connect(failureShare_, &QPushButton::clicked, this, [this] {
        failure_->hide();
        if (failureAction_)
            failureAction_();
    });
    connect(&failureTimer_, &QTimer::timeout, failure_, &QWidget::hide);
    column->addWidget(failure_);

    done_ = new QPushButton(QStringLiteral("Done"), columnHost);
    done_->setObjectName(QStringLiteral("doneButton"));
    done_->setIcon(ui::materialIcon(QStringLiteral("check_circle"), ink));
    connect(done_, &QPushButton::clicked, this, [this] {
        // Back to the shell as it was before the payment.
        if (router_)
            router_->go(navigation::kHomePath);
    });
    column->addWidget(done_);
    column->addStretch();
}

void PosReceiptScreen::showVat(const QString& vatNumber)
{
    const PosPaymentResult& result = args_.result;
    const std::optional<VatBreakdown> vat =
        tillSaleVatBreakdown(vatNumber, result.amountPence, result.tipPence, args_.giftCardValuePence);
    vat_->setVisible(vat.has_value());
    if (!vat)
        return;
    vatNet_->setText(till_money::pounds(vat->netPence));
    vatAmount_->setText(till_money::pounds(vat->vatPence));
    vatTotal_->setText(till_money::pounds(vat->grossPence));
    vatNumber_->setText(QStringLiteral("VAT No: ") + vatNumber.trimmed());
}

void PosReceiptScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // After the first frame: the sale's receipt on the receipt printer, when that is
    // how this till works. There is no automatic print dialog.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && container_.read(autoPrintReceiptProvider) && container_.read(receiptPrinterProvider)->isConfigured())
            printReceipt();
    });
}

bool PosReceiptScreen::isBusy() const
{
    return std::any_of(flags_.begin(), flags_.end(), [](bool on) { return on; });
}

void PosReceiptScreen::setFlag(Flag flag, bool on)
{
    flags_[flag] = on;
    refresh();
}

void PosReceiptScreen::refresh()
{
    const bool busy = isBusy();
    print_->setBusy(flags_[printing]);
    email_->setBusy(flags_[emailing]);
    print_->setEnabled(!busy);
    email_->setEnabled(!busy);
    more_->setEnabled(!busy);
    if (printGiftCard_) {
        printGiftCard_->setBusy(flags_[printingGiftCard]);
        emailGiftCard_->setBusy(flags_[emailingGiftCard]);
        printGiftCard_->setEnabled(!busy);
        emailGiftCard_->setEnabled(!busy);
    }
}

void PosReceiptScreen::finish(Flag flag, std::optional<Notice> notice)
{
    setFlag(flag, false);
    if (!notice)
        return;
    if (notice->offerShare)
        showEmailFailure(notice->text, flag);
    else
        ui::showTransientMessage(this, notice->text, notice->tone, notice->durationMs);
}

void PosReceiptScreen::showEmailFailure(const QString& text, Flag flag)
{
    failureText_->setText(text);
    failureAction_ = flag == emailingGiftCard ? std::function<void()>([this] { shareGiftCard(); })
                                              : std::function<void()>([this] { shareReceipt(); });
    failure_->show();
    failureTimer_.start(8000);
}

std::optional<QString> PosReceiptScreen::customerEmail() const
{
    if (!args_.loyaltyAccount || !args_.loyaltyAccount->customerEmail)
        return std::nullopt;
    const QString email = args_.loyaltyAccount->customerEmail->trimmed();
    if (email.isEmpty())
        return std::nullopt;
    return email;
}

std::optional<QString> PosReceiptScreen::staffName() const
{
    if (const std::optional<AppUser> user = container_.read(currentAppUserProvider))
        return user->name;
    return std::nullopt;
}

QString PosReceiptScreen::shopName() const { return container_.read(brandingProvider).shopName; }

PosReceipt PosReceiptScreen::receiptDocument() const
{
    PosLiveReceipt paid = PosLiveReceipt::forPayment(args_.result);
    paid.thermal = container_.read(posThermalReceiptProvider);
    PosReceipt receipt = tillReceiptDocument(container_, paid);
    receipt.giftCardPence = args_.giftCardValuePence;
    return receipt;
}

GiftCardDocument PosReceiptScreen::giftCardDocument() const
{
    GiftCardDocument card;
    card.code = args_.giftCardCode;
    card.customerName = args_.customerName;
    card.shopName = shopName();
    card.valuePence = args_.giftCardValuePence;
    card.thermal = container_.read(posThermalReceiptProvider);
    return card;
}

PosReceiptScreen::PdfBuilder PosReceiptScreen::receiptPdf() const
{
    return [receipt = receiptDocument()]() { return buildPosReceiptPdf(receipt); };
}

PosReceiptScreen::PdfBuilder PosReceiptScreen::giftCardPdf() const
{
    return [card = giftCardDocument()]() { return buildGiftCardPdf(card); };
}

void PosReceiptScreen::printReceipt()
{
    if (isBusy())
        return;
    std::function<QCoro::Task<PrintResult>()> onPrinter;
    const std::shared_ptr<ReceiptPrinter> printer = container_.read(receiptPrinterProvider);
    if (printer->isConfigured()) {
        const PosPaymentResult& result = args_.result;
        SaleSlip slip;
        slip.totalPence = result.amountPence;
        slip.tenderedPence = result.tenderedPence;
        slip.changePence = result.changePence();
        slip.orderName = result.orderName;
        slip.paymentLabel = posPaymentMethodLabel(result.method);
        onPrinter = [printer, slip]() { return printer->printSale(slip); };
    }
    startPrint(printing, std::move(onPrinter), receiptPdf(), QStringLiteral("Print failed: "));
}

void PosReceiptScreen::printGiftCard()
{
    if (isBusy() || !args_.canPrintGiftCard())
        return;
    std::function<QCoro::Task<PrintResult>()> onPrinter;
    const std::shared_ptr<ReceiptPrinter> printer = container_.read(receiptPrinterProvider);
    if (printer->isConfigured()) {
        GiftCardSlip slip;
        slip.code = args_.giftCardCode;
        if (args_.customerName && !args_.customerName->isEmpty())
            slip.recipientLine = QStringLiteral("For ") + *args_.customerName;
        slip.valuePence = args_.giftCardValuePence;
        onPrinter = [printer, slip]() { return printer->printGiftCard(slip); };
    }
    startPrint(printingGiftCard, std::move(onPrinter), giftCardPdf(), QStringLiteral("Gift card print failed: "));
}

void PosReceiptScreen::startPrint(
    Flag flag, std::function<QCoro::Task<PrintResult>()> onPrinter, PdfBuilder pdf, QString failurePrefix)
{
    setFlag(flag, true);
    platform::startDetached(
        printTask(QPointer(this), flag, std::move(onPrinter), std::move(pdf), std::move(failurePrefix)),
        QStringLiteral("receipt-print"));
}

QCoro::Task<> PosReceiptScreen::printTask(QPointer<PosReceiptScreen> screen, Flag flag,
    std::function<QCoro::Task<PrintResult>()> onPrinter, PdfBuilder pdf, QString failurePrefix)
{
    std::optional<Notice> notice;
    try {
        if (onPrinter) {
            QCoro::Task<PrintResult> job = onPrinter();
            const PrintResult result = co_await std::move(job);
            if (!result.ok)
                notice = Notice {result.message.value_or(QStringLiteral("Could not print.")), ui::MessageTone::Error};
        } else {
            QCoro::Task<QByteArray> building = pdf();
            const QByteArray bytes = co_await std::move(building);
            if (screen) {
                QCoro::Task<> dialog = ui::printPdf(bytes, screen);
                co_await std::move(dialog);
            }
        }
    } catch (const std::exception& e) {
        notice = Notice {failurePrefix + errorMessage(e), ui::MessageTone::Error};
    }
    if (screen)
        screen->finish(flag, notice);
}

void PosReceiptScreen::askAddress(const QString& prefill, std::function<void(const QString&)> send)
{
    if (addressDialog_)
        return;
    auto* dialog = new EmailAddressDialog(prefill, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    addressDialog_ = dialog;
    connect(dialog, &QDialog::accepted, this, [this, dialog, send] {
        const QString address = dialog->address();
        if (!address.isEmpty() && !isBusy())
            send(address);
    });
    dialog->open();
}

void PosReceiptScreen::emailReceipt(bool alwaysAsk, int resendNumber)
{
    if (isBusy())
        return;
    const std::optional<QString> to = customerEmail();
    if (alwaysAsk || !to) {
        askAddress(to.value_or(QString()), [this, resendNumber](const QString& address) { sendReceipt(address, resendNumber); });
        return;
    }
    sendReceipt(*to, resendNumber);
}

void PosReceiptScreen::sendReceipt(const QString& to, int resendNumber)
{
    const PosPaymentResult& result = args_.result;
    const QString shop = shopName();
    EmailRequest request;
    request.emailId = EmailIds::posReceipt(result.orderId);
    if (resendNumber > 0)
        request.emailId = EmailIds::resend(request.emailId, resendNumber);
    request.to = QStringList {to};
    request.subject = QStringLiteral("Your receipt from ") + shop + QStringLiteral(" (") + result.orderName + QStringLiteral(")");
    request.bodyText = QStringLiteral("Thank you for your purchase.\n\nYour receipt for order ") + result.orderName +
                       QStringLiteral(" is attached.\n\n") + shop;
    request.category = EmailCategory::posReceipt;
    request.relatedType = QStringLiteral("shopify_order");
    request.relatedId = result.orderId;
    request.requestedByName = staffName();
    startEmail(emailing, std::move(request), receiptPdf(), receiptFileName(result.orderName));
}

void PosReceiptScreen::emailGiftCard()
{
    if (isBusy() || !args_.canPrintGiftCard())
        return;
    askAddress(customerEmail().value_or(QString()), [this](const QString& address) { sendGiftCard(address); });
}

void PosReceiptScreen::sendGiftCard(const QString& to)
{
    const QString shop = shopName();
    const QString value = till_money::decimals(args_.giftCardValuePence);
    EmailRequest request;
    request.emailId = EmailIds::giftCard(args_.result.orderId);
    request.to = QStringList {to};
    request.subject = QStringLiteral("Your £") + value + QStringLiteral(" gift card for ") + shop;
    request.bodyText = QStringLiteral("Your gift card is attached.\n\nValue: £") + value +
                       QStringLiteral("\n\nShow the attached card (or its QR code) in the shop to redeem it.\n\n") + shop;
    request.category = EmailCategory::giftCard;
    request.relatedType = QStringLiteral("shopify_order");
    request.relatedId = args_.result.orderId;
    request.requestedByName = staffName();
    startEmail(emailingGiftCard, std::move(request), giftCardPdf(), QStringLiteral("gift_card.pdf"));
}

void PosReceiptScreen::startEmail(Flag flag, EmailRequest request, PdfBuilder pdf, QString fileName)
{
    setFlag(flag, true);
    platform::startDetached(emailTask(QPointer(this), container_, flag, std::move(request), std::move(pdf), std::move(fileName)),
        QStringLiteral("receipt-email"));
}

QCoro::Task<> PosReceiptScreen::emailTask(QPointer<PosReceiptScreen> screen, state::ProviderContainer& container,
    Flag flag, EmailRequest request, PdfBuilder pdf, QString fileName)
{
    const QString recipient = request.to.value(0);
    std::optional<Notice> notice;
    try {
        const EmailService service = co_await resolveEmailServiceFor(container);
        QCoro::Task<QByteArray> building = pdf();
        const QByteArray bytes = co_await std::move(building);
        QCoro::Task<EmailAttachment> preparing = service.prepareAttachment(bytes, request.emailId, fileName);
        const EmailAttachment attachment = co_await std::move(preparing);
        request.attachments.append(attachment);
        QCoro::Task<QString> queueing = service.enqueue(request);
        co_await std::move(queueing);
        notice = Notice {(flag == emailingGiftCard ? QStringLiteral("Gift card emailed to ")
                                                   : QStringLiteral("Receipt emailed to ")) +
                         recipient};
    } catch (const std::exception& e) {
        notice = Notice {(flag == emailingGiftCard ? QStringLiteral("Could not email the gift card: ")
                                                   : QStringLiteral("Could not email it: ")) +
                             errorMessage(e),
            ui::MessageTone::Warning, 8000, true};
    }
    if (screen)
        screen->finish(flag, notice);
}

void PosReceiptScreen::shareReceipt()
{
    if (isBusy())
        return;
    startShare(emailing, receiptPdf(), receiptFileName(args_.result.orderName),
        QStringLiteral("Receipt saved and opened:\n"), QStringLiteral("Email failed: "));
}

void PosReceiptScreen::shareGiftCard()
{
    if (isBusy() || !args_.canPrintGiftCard())
        return;
    startShare(emailingGiftCard, giftCardPdf(), QStringLiteral("gift_card.pdf"),
        QStringLiteral("Gift card saved and opened:\n"), QStringLiteral("Gift card email failed: "));
}

void PosReceiptScreen::startShare(Flag flag, PdfBuilder pdf, QString fileName, QString savedPrefix, QString failurePrefix)
{
    setFlag(flag, true);
    platform::startDetached(shareTask(QPointer(this), container_, flag, std::move(pdf), std::move(fileName),
                                std::move(savedPrefix), std::move(failurePrefix)),
        QStringLiteral("receipt-share"));
}

QCoro::Task<> PosReceiptScreen::shareTask(QPointer<PosReceiptScreen> screen, state::ProviderContainer& container,
    Flag flag, PdfBuilder pdf, QString fileName, QString savedPrefix, QString failurePrefix)
{
    std::optional<Notice> notice;
    try {
        const DocumentOutput output(container.read(desktopLauncherProvider));
        QCoro::Task<QByteArray> building = pdf();
        const QByteArray bytes = co_await std::move(building);
        QCoro::Task<QString> saving = output.saveAndOpenPdf(bytes, fileName);
        const QString path = co_await std::move(saving);
        notice = Notice {savedPrefix + path + QStringLiteral("\nAttach it to your email."), ui::MessageTone::Normal, 6000};
    } catch (const std::exception& e) {
        notice = Notice {failurePrefix + errorMessage(e), ui::MessageTone::Error};
    }
    if (screen)
        screen->finish(flag, notice);
}

QWidget* buildReceiptPage(const navigation::PageContext& context)
{
    if (context.arguments.metaType() != QMetaType::fromType<PosReceiptArgs>())
        return missingSalePage(QStringLiteral("Receipt"), QStringLiteral("There is no sale to show a receipt for."),
            context.router);
    return new PosReceiptScreen(context.container, context.router, context.arguments.value<PosReceiptArgs>());
}

} // namespace ravelin::pos
