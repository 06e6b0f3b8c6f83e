/*
 * Builds the page a paid sale ends on and runs its print, e-mail and share actions. The
 * constructor lays out the cards once from sale_, then follows the VAT number, which can still
 * change while the page is open. Each action takes the same path: a public method checks isBusy(),
 * run() sets a flag and detaches follow(), and follow() clears the flag and passes a notice, if
 * there is one, to showNotice(). The flags are shared: while one is set, refresh() keeps the
 * action buttons disabled, so actions do not overlap. An e-mail may go through askAddress() first.
 */
#include "screens/pos/receipt_screen.h"

#include "providers/shell/till_idle_providers.h"
#include "screens/pos/help/pos_receipt_help.h"
#include "screens/pos/missing_sale_page.h"
#include "screens/pos/till_dialog_parts.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "navigation/page_context.h"
#include "navigation/router.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/kernel_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/receipt_printer.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/email_address_dialog.h"
#include "widgets/page_header.h"
#include "widgets/pdf_printing.h"
#include "widgets/provider_follow.h"
#include "widgets/receipt_more_button.h"
#include "widgets/scannable_qr_card.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::pos {

namespace {

QFrame* receiptDivider(QWidget* parent)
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
    // rowCount() is the index just past the last row, so each call appends. An empty QGridLayout
    // already reports one row: the first line lands in row 1 and row 0 stays empty, taking no
    // height.
    const int row = grid->rowCount();
    QLabel* left = wrappedTextLabel(label, parent);
    QLabel* right = wrappedTextLabel(value, parent, name);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Plain rows keep the font they were made with. With bold or a scale, the label and the value
    // change together, so "Total charged" grows by 1.25 on both sides.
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

void addDivider(QGridLayout* grid, QWidget* parent) { grid->addWidget(receiptDivider(parent), grid->rowCount(), 0, 1, 2); }

} // namespace

QString PosReceiptScreen::methodSubtitle(PosPaymentMethod method)
{
    // There is no default case, so a compiler can warn when a new payment method is not handled
    // here. The empty string after the switch is for a value outside the enumerators.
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

// The order matters: the cards and buttons are built first, because showVat() writes to vat_ and
// vatNumber_ and refresh() uses print_, email_ and more_ without a null check. The sale has been
// moved into sale_, so the parameter must not be read in the body.
PosReceiptScreen::PosReceiptScreen(
    state::ProviderContainer& container, navigation::Router& router, PaidSale sale, QWidget* parent)
    : QWidget(parent), KeepScreenAwake(container.read(tillIdleProvider)), container_(container), router_(&router),
      sale_(std::move(sale))
{
    setObjectName(QStringLiteral("posReceiptScreen"));
    // One notice gives one timeout. Starting the timer again for a later notice replaces the time
    // left from the earlier one.
    failureTimer_.setSingleShot(true);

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
    auto* host = new QWidget(content);
    host->setMaximumWidth(520);
    auto* column = new QVBoxLayout(host);
    column->setSpacing(12);
    // The host takes the width first, up to its 520 maximum; the stretches on both sides share
    // what is left, which keeps the column centred in a wide window.
    page->addStretch();
    page->addWidget(host, 1);
    page->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    addBadge(column, host);
    addReceiptCard(column, host);
    addGiftCardCard(column, host);
    addLoyaltyCard(column, host);
    addActions(column, host);
    addFailureNotice(column, host);
    done_ = new QPushButton(QStringLiteral("Done"), host);
    done_->setObjectName(QStringLiteral("doneButton"));
    done_->setIcon(ui::materialIcon(QStringLiteral("check_circle"), palette().color(QPalette::ButtonText)));
    // Back to the shell as it was before the payment.
    connect(done_, &QPushButton::clicked, this, [this] {
        if (router_)
            router_->go(navigation::kHomePath);
    });
    column->addWidget(done_);
    column->addStretch();

    // Followed only now that the VAT block exists, since the callback writes to its widgets.
    ui::follow(this, container_, vatNumberProvider, [this](const QString& number) { showVat(number); });
    refresh();
}

void PosReceiptScreen::addBadge(QVBoxLayout* column, QWidget* host)
{
    auto* check = new QLabel(host);
    check->setPixmap(ui::materialPixmap(QStringLiteral("check_circle"), 64, palette().color(QPalette::Highlight)));
    check->setAlignment(Qt::AlignCenter);
    column->addWidget(check);
    QLabel* success = wrappedTextLabel(QStringLiteral("Payment successful"), host, "successTitle");
    QFont big = success->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    success->setFont(big);
    success->setAlignment(Qt::AlignCenter);
    column->addWidget(success);
    QLabel* subtitle = wrappedTextLabel(methodSubtitle(sale_.method), host, "methodSubtitle");
    subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle);
}

// Fills the card from the sale's own figures; nothing is added up here, so "Total charged" is
// chargedPence as it stands and not the sum of the rows above it. Rows for the card, gratuity,
// gift cards and change appear only when the sale has them.
void PosReceiptScreen::addReceiptCard(QVBoxLayout* column, QWidget* host)
{
    const QColor good = palette().color(QPalette::Highlight);
    QFrame* receipt = card(host, "receiptCard");
    auto* grid = new QGridLayout(receipt);
    grid->setColumnStretch(0, 1);
    addRow(grid, QStringLiteral("Order"), sale_.orderName, "orderName", receipt, true);
    addDivider(grid, receipt);
    addRow(grid, QStringLiteral("Payment"), sale_.methodLabel(), "paymentLabel", receipt);
    if (const std::optional<QString> cardText = sale_.cardDisplay())
        addRow(grid, QStringLiteral("Card"), *cardText, "cardDisplay", receipt);
    addRow(grid, QStringLiteral("Sale total"), money::pounds(sale_.saleValuePence), "saleTotal", receipt);
    if (sale_.tipPence > 0)
        addRow(grid, QStringLiteral("Gratuity"), money::pounds(sale_.tipPence), "gratuity", receipt);
    // Only gift card tenders get a row here, shown as an amount taken off; tenders of other kinds
    // are passed over.
    for (const PaidTender& tender : sale_.tenders()) {
        if (tender.kind == PaidTender::Kind::giftCard)
            addRow(grid, tender.label, money::takenOff(money::pounds(tender.pence)), "giftCardTender", receipt);
    }
    addDivider(grid, receipt);
    addRow(grid, QStringLiteral("Total charged"), money::pounds(sale_.chargedPence), "totalCharged", receipt, true, 1.25);
    if (sale_.changePence > 0) {
        // addRow() gives back only the value's label. The caption is fetched from column 0 of the
        // row just added, rowCount() - 1, so no other row may be added between the two steps.
        QLabel* change = addRow(grid, QStringLiteral("Change due"), money::pounds(sale_.changePence), "changeDue", receipt);
        QFont bold = change->font();
        bold.setBold(true);
        change->setFont(bold);
        change->setStyleSheet(QStringLiteral("color:%1;").arg(good.name()));
        if (auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(grid->rowCount() - 1, 0)->widget()))
            label->setStyleSheet(QStringLiteral("color:%1;").arg(good.name()));
    }
    // The VAT rows sit in a widget and grid of their own, so that showVat() can show or hide the
    // divider, figures and number together.
    vat_ = new QWidget(receipt);
    vat_->setObjectName(QStringLiteral("vatBreakdown"));
    auto* vatGrid = new QGridLayout(vat_);
    vatGrid->setContentsMargins(0, 0, 0, 0);
    vatGrid->setColumnStretch(0, 1);
    addDivider(vatGrid, vat_);
    vatGrid->addWidget(wrappedTextLabel(QStringLiteral("VAT breakdown"), vat_), vatGrid->rowCount(), 0, 1, 2);
    vatNet_ = addRow(vatGrid, QStringLiteral("Net (excl. VAT)"), money::pounds(sale_.vat.netPence), "vatNet", vat_);
    vatAmount_ = addRow(vatGrid, sale_.vat.rate.label(), money::pounds(sale_.vat.vatPence), "vatAmount", vat_);
    vatTotal_ = addRow(vatGrid, QStringLiteral("Total (incl. VAT)"), money::pounds(sale_.vat.grossPence), "vatTotal", vat_, true);
    vatNumber_ = wrappedTextLabel(QString(), vat_, "vatNumber");
    vatGrid->addWidget(vatNumber_, vatGrid->rowCount(), 0, 1, 2);
    grid->addWidget(vat_, grid->rowCount(), 0, 1, 2);
    column->addWidget(receipt);
}

// Leaves printGiftCard_ and emailGiftCard_ null in two cases: no gift card was issued, or its code
// cannot be printed from here. They are created together, so refresh() needs to test only one of
// them.
void PosReceiptScreen::addGiftCardCard(QVBoxLayout* column, QWidget* host)
{
    if (sale_.giftCardIssuedPence <= 0)
        return;
    QFrame* gift = card(host, "giftCardCard");
    auto* giftColumn = new QVBoxLayout(gift);
    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(gift);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("card_giftcard"), 24, palette().color(QPalette::Highlight)));
    titleRow->addWidget(icon);
    titleRow->addWidget(
        wrappedTextLabel(QStringLiteral("Gift card — ") + money::pounds(sale_.giftCardIssuedPence), gift, "giftCardTitle"), 1);
    giftColumn->addLayout(titleRow);
    column->addWidget(gift);
    if (!sale_.canPrintGiftCard()) {
        QString hint = QStringLiteral("Issued and emailed to the customer.");
        // With last characters "AB12" the hint names the card as "•••• AB12"; without them it
        // stops after the first sentence.
        if (!sale_.giftCardLastCharacters.isEmpty())
            hint += QStringLiteral(" This till does not have its code: it is card \u2022\u2022\u2022\u2022 ")
                + sale_.giftCardLastCharacters + QStringLiteral(" in Shopify Admin (Products \u2192 Gift cards).");
        giftColumn->addWidget(wrappedTextLabel(hint, gift, "giftCardHint"));
        return;
    }
    giftColumn->addWidget(wrappedTextLabel(
        QStringLiteral("Give the customer their gift card — print it as a QR the till can scan to redeem, or email it."), gift,
        "giftCardHint"));
    giftColumn->addWidget(new ui::ScannableQrCard(sale_.giftCardCode, std::nullopt, 160, false, gift), 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    const QColor ink = palette().color(QPalette::ButtonText);
    printGiftCard_ = new ui::BusyButton(QStringLiteral("Print gift card"), gift);
    printGiftCard_->setObjectName(QStringLiteral("printGiftCardButton"));
    printGiftCard_->setIcon(ui::materialIcon(QStringLiteral("print"), ink));
    emailGiftCard_ = new ui::BusyButton(QStringLiteral("Email gift card"), gift);
    emailGiftCard_->setObjectName(QStringLiteral("emailGiftCardButton"));
    emailGiftCard_->setIcon(ui::materialIcon(QStringLiteral("send"), ink));
    connect(printGiftCard_, &QPushButton::clicked, this, &PosReceiptScreen::printGiftCard);
    connect(emailGiftCard_, &QPushButton::clicked, this, &PosReceiptScreen::emailGiftCard);
    buttons->addWidget(printGiftCard_);
    buttons->addWidget(emailGiftCard_);
    giftColumn->addLayout(buttons);
}

void PosReceiptScreen::addLoyaltyCard(QVBoxLayout* column, QWidget* host)
{
    if (!sale_.loyaltyAccount)
        return;
    QFrame* loyalty = card(host, "loyaltyCard");
    auto* row = new QHBoxLayout(loyalty);
    auto* icon = new QLabel(loyalty);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("star"), 24, palette().color(QPalette::Highlight)));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(wrappedTextLabel(QStringLiteral("Loyalty points earned"), loyalty));
    texts->addWidget(wrappedTextLabel(
        QString::number(sale_.loyaltyAccount->pointsBalance) + QStringLiteral(" points total"), loyalty, "pointsTotal"));
    row->addLayout(texts, 1);
    column->addWidget(loyalty);
}

// Adds the row of receipt actions, which every sale gets. The menu's callbacks call the same
// methods as the buttons, so they pass the same isBusy() check.
void PosReceiptScreen::addActions(QVBoxLayout* column, QWidget* host)
{
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* actions = new QHBoxLayout;
    print_ = new ui::BusyButton(QStringLiteral("Print"), host);
    print_->setObjectName(QStringLiteral("printButton"));
    print_->setIcon(ui::materialIcon(QStringLiteral("print"), ink));
    email_ = new ui::BusyButton(QStringLiteral("Email"), host);
    email_->setObjectName(QStringLiteral("emailButton"));
    email_->setIcon(ui::materialIcon(QStringLiteral("send"), ink));
    more_ = ui::receiptMoreButton(host, ink, [this] { emailReceipt(true); }, [this] { shareReceipt(); });
    moreMenu_ = more_->menu();
    connect(print_, &QPushButton::clicked, this, &PosReceiptScreen::printReceipt);
    connect(email_, &QPushButton::clicked, this, [this] { emailReceipt(false); });
    actions->addWidget(print_, 1);
    actions->addWidget(email_, 1);
    actions->addWidget(more_);
    column->addLayout(actions);

    // This notice shows only when the sale has a receipt address, the same address
    // emailReceipt(false) sends to without asking.
    if (const std::optional<QString> to = sale_.receiptEmail()) {
        auto* info = new QHBoxLayout;
        auto* icon = new QLabel(host);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("info"), 18, ink));
        info->addWidget(icon, 0, Qt::AlignTop);
        info->addWidget(wrappedTextLabel(QStringLiteral("Shopify has already emailed the order confirmation to ") + *to
                                + QStringLiteral(". Only email again if they have asked for the itemised receipt."),
                            host, "confirmationNotice"),
            1);
        column->addLayout(info);
    }
}

// Builds the notice hidden and empty. showNotice() fills it in and starts failureTimer_, and the
// timer or the Share button hides it again.
void PosReceiptScreen::addFailureNotice(QVBoxLayout* column, QWidget* host)
{
    failure_ = new QFrame(host);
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
        // The timer may still be running after this; its timeout then hides a frame that is
        // already hidden, and the next such notice restarts it.
        failure_->hide();
        // showNotice() recorded which document the notice was about, so one Share button serves
        // both the receipt and the gift card.
        if (failureShareKind_ == ReceiptNotice::Share::giftCard)
            shareGiftCard();
        else
            shareReceipt();
    });
    connect(&failureTimer_, &QTimer::timeout, failure_, &QWidget::hide);
    column->addWidget(failure_);
}

// The number decides whether the whole VAT block shows. It is trimmed first, so a setting of only
// spaces counts as none and hides the net, VAT and total rows too.
void PosReceiptScreen::showVat(const QString& vatNumber)
{
    const QString number = vatNumber.trimmed();
    vat_->setVisible(!number.isEmpty());
    vatNumber_->setText(QStringLiteral("VAT No: ") + number);
}

void PosReceiptScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the screen is shown again, so without this flag a return to
    // the screen could print a second receipt.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // After the first frame: the sale's receipt on the receipt printer, when that is
    // how this till works. There is no automatic print dialog.
    QTimer::singleShot(0, this, [this] {
        // The settings are read when the timer fires, not when the page is built. Visibility is
        // tested again because the screen may have been hidden since the event; if it was
        // destroyed, the timer's context object has already cancelled the call.
        if (isVisible() && container_.read(autoPrintReceiptProvider) && container_.read(receiptPrinterProvider)->isConfigured())
            printReceipt();
    });
}

bool PosReceiptScreen::isBusy() const
{
    return std::any_of(flags_.begin(), flags_.end(), [](bool on) { return on; });
}

// The one place that writes flags_, so the buttons are brought up to date with every change. A
// Flag is used directly as the index: a new enumerator needs a longer array in the header.
void PosReceiptScreen::setFlag(Flag flag, bool on)
{
    flags_[flag] = on;
    refresh();
}

// Each button shows busy for its own flag but is disabled for any of them: during a receipt print
// only print_ shows busy, while e-mail, the menu and the gift card buttons are disabled with it.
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

// A notice that offers sharing goes to the orange frame, which has the Share button; others become
// a transient message in the matching tone. Both last for the notice's own durationMs.
void PosReceiptScreen::showNotice(const ReceiptNotice& notice)
{
    if (notice.share != ReceiptNotice::Share::none) {
        failureText_->setText(notice.text);
        failureShareKind_ = notice.share;
        failure_->show();
        failureTimer_.start(notice.durationMs);
        return;
    }
    const ui::MessageTone tone = notice.tone == ReceiptNotice::Tone::error ? ui::MessageTone::Error
        : notice.tone == ReceiptNotice::Tone::warning                     ? ui::MessageTone::Warning
                                                                          : ui::MessageTone::Normal;
    ui::showTransientMessage(this, notice.text, tone, notice.durationMs);
}

std::shared_ptr<ReceiptActions> PosReceiptScreen::actions() const { return container_.read(receiptActionsProvider); }

// The dialog may be asked for long after the action began, so it holds the screen weakly and opens
// nothing once the screen has gone.
PdfPrintDialog PosReceiptScreen::printDialog()
{
    return [screen = QPointer(this)](QByteArray pdf, QString fileName) -> QCoro::Task<> {
        if (screen)
            co_await ui::printPdf(std::move(pdf), screen, std::move(fileName));
    };
}

// Does not check isBusy() itself; callers do so before they create the action. The flag is set
// before the task is detached because an action that finishes at once would otherwise clear it
// first, and setting it afterwards would leave the screen busy for good.
void PosReceiptScreen::run(Flag flag, QCoro::Task<std::optional<ReceiptNotice>> action)
{
    setFlag(flag, true);
    platform::startDetached(follow(QPointer(this), flag, std::move(action)), QStringLiteral("receipt action"));
}

// Static, with its arguments held by value in the coroutine, so it can outlive the screen. The
// pointer is tested after the await, as the screen may be deleted during it.
QCoro::Task<> PosReceiptScreen::follow(
    QPointer<PosReceiptScreen> screen, Flag flag, QCoro::Task<std::optional<ReceiptNotice>> action)
{
    const std::optional<ReceiptNotice> notice = co_await std::move(action);
    if (!screen)
        co_return;
    // Cleared before the notice is shown, because the share methods behind its button do nothing
    // while a flag is set.
    screen->setFlag(flag, false);
    if (notice)
        screen->showNotice(*notice);
}

namespace {

// An action whose notice is always shown, as one that may show none.
QCoro::Task<std::optional<ReceiptNotice>> shown(QCoro::Task<ReceiptNotice> action)
{
    co_return co_await std::move(action);
}

} // namespace

// Reached from the button and from the automatic print in showEvent(). If another action is
// running the call is ignored, not queued.
void PosReceiptScreen::printReceipt()
{
    if (!isBusy())
        run(printing, actions()->printReceipt(sale_, printDialog()));
}

void PosReceiptScreen::printGiftCard()
{
    // The method is public and can be called when the card has no print button, so the condition
    // that decides on the button is tested here as well.
    if (!isBusy() && sale_.canPrintGiftCard())
        run(printingGiftCard, actions()->printGiftCard(sale_, printDialog()));
}

// Returns at once: open() does not wait, and send runs later from the accepted signal, or not at
// all if the dialog is cancelled. The lambda therefore keeps its own copy of send. A second
// request while a dialog is open is ignored; addressDialog_ becomes null by itself once the closed
// dialog is deleted.
void PosReceiptScreen::askAddress(const QString& prefill, std::function<void(const QString&)> send)
{
    if (addressDialog_)
        return;
    auto* dialog = new ui::EmailAddressDialog(prefill, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    addressDialog_ = dialog;
    connect(dialog, &QDialog::accepted, this, [this, dialog, send] {
        const QString address = dialog->address();
        // The caller's busy check was made before the dialog opened, so it is repeated here for an
        // action started in the meantime.
        if (!address.isEmpty() && !isBusy())
            send(address);
    });
    dialog->open();
}

// With a known address and anotherAddress false, the receipt is sent straight away. Otherwise the
// dialog opens, prefilled with the known address if there is one, and the same send is used for
// its answer.
void PosReceiptScreen::emailReceipt(bool anotherAddress)
{
    if (isBusy())
        return;
    const std::optional<QString> to = sale_.receiptEmail();
    auto send = [this, anotherAddress](const QString& address) {
        run(emailing, shown(actions()->emailReceipt(sale_, address, anotherAddress)));
    };
    if (anotherAddress || !to)
        askAddress(to.value_or(QString()), send);
    else
        send(*to);
}

// Unlike the receipt, a gift card is not sent without asking: a known address only prefills the
// dialog.
void PosReceiptScreen::emailGiftCard()
{
    if (isBusy() || !sale_.canPrintGiftCard())
        return;
    askAddress(sale_.receiptEmail().value_or(QString()),
        [this](const QString& address) { run(emailingGiftCard, shown(actions()->emailGiftCard(sale_, address))); });
}

// Sharing has no flag of its own. It borrows emailing, so the Email button shows busy meanwhile;
// shareGiftCard() does the same with emailingGiftCard.
void PosReceiptScreen::shareReceipt()
{
    if (!isBusy())
        run(emailing, shown(actions()->shareReceipt(sale_)));
}

void PosReceiptScreen::shareGiftCard()
{
    if (!isBusy() && sale_.canPrintGiftCard())
        run(emailingGiftCard, shown(actions()->shareGiftCard(sale_)));
}

QWidget* buildReceiptPage(const navigation::PageContext& context)
{
    // The type must match exactly, because value() would turn a different one into a default
    // PaidSale and show an empty receipt. The screen is made without a parent, so the caller has
    // to take it over.
    if (context.arguments.metaType() != QMetaType::fromType<PaidSale>())
        return missingSalePage(QStringLiteral("Receipt"), QStringLiteral("There is no sale to show a receipt for."),
            context.router);
    return new PosReceiptScreen(context.container, context.router, context.arguments.value<PaidSale>());
}

} // namespace ravelin::pos
