/*
 * Turns a typed or scanned voucher code into a large QR code for another scanner to read. The
 * screen switches between an entry page and a QR page: typed text goes through generate(), a
 * captured code through takeScanned(), and both end in showCode(), which builds a fresh card and
 * turns the page. reset() goes back to an empty entry page. While a card is up, an event filter on
 * the scroll area's viewport keeps its size fitted to the window.
 */
#include "screens/pos/voucher_screen.h"

#include "design/widgets/material_icon.h"
#include "screens/pos/help/voucher_help.h"
#include "widgets/code_capture_field.h"
#include "widgets/discard_later.h"
#include "widgets/page_header.h"
#include "widgets/scannable_qr_card.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::pos {

namespace {

const QString kCaption = QStringLiteral("Hold this screen up to the Shopify POS scanner");

QWidget* entryHint(QWidget* parent)
{
    auto* hint = new QWidget(parent);
    auto* layout = new QVBoxLayout(hint);
    layout->setAlignment(Qt::AlignCenter);
    auto* icon = new QLabel(hint);
    // Rendered for the widget's device pixel ratio so that the icon stays sharp on high-density
    // displays.
    icon->setPixmap(ui::materialPixmap(QStringLiteral("confirmation_num"), 96, hint->palette().color(QPalette::PlaceholderText),
        hint->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);
    auto* text = new QLabel(QStringLiteral("Type or scan the voucher code, then tap Generate QR.\n\n"
                                           "Use the camera icon to scan a barcode / QR.\n"
                                           "Use the scanner icon to photograph printed text (e.g. gift card codes)."),
        hint);
    text->setObjectName(QStringLiteral("voucherEntryHint"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    return hint;
}

} // namespace

VoucherScreen::VoucherScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("voucherScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Voucher"), ui::PageHeader::Back::None, this);
    newVoucher_ = new QToolButton(header);
    newVoucher_->setObjectName(QStringLiteral("newVoucherButton"));
    newVoucher_->setText(QStringLiteral("New Voucher"));
    newVoucher_->setIcon(ui::materialIcon(QStringLiteral("qr_code_scanner"), palette().color(QPalette::ButtonText), 20));
    newVoucher_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newVoucher_->setAutoRaise(true);
    // Hidden while there is no code to replace; showCode() reveals it and reset() hides it again.
    newVoucher_->hide();
    header->addBarWidget(newVoucher_);
    connect(newVoucher_, &QToolButton::clicked, this, &VoucherScreen::reset);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showVoucherHelp(this); });
    layout->addWidget(header);

    views_ = new QStackedWidget(this);
    auto* entry = new QWidget(views_);
    auto* entryLayout = new QVBoxLayout(entry);
    entryLayout->setContentsMargins(16, 16, 16, 16);
    field_ = new ui::CodeCaptureField(QStringLiteral("Voucher code"), QStringLiteral("e.g. 7KQM P3XW R8NJ TB5V"),
        QStringLiteral("qr_code"), QStringLiteral("Generate QR"), entry);
    connect(field_, &ui::CodeCaptureField::submitted, this, &VoucherScreen::generate);
    connect(field_, &ui::CodeCaptureField::codeCaptured, this, &VoucherScreen::takeScanned);
    entryLayout->addWidget(field_);
    entryLayout->addWidget(entryHint(entry), 1);
    // Must be added first: reset() returns to this page by index 0.
    views_->addWidget(entry);

    qrView_ = new QScrollArea(views_);
    qrView_->setObjectName(QStringLiteral("voucherQrView"));
    qrView_->setWidgetResizable(true);
    qrView_->setFrameShape(QFrame::NoFrame);
    qrView_->setAlignment(Qt::AlignCenter);
    // The viewport is watched rather than the screen because its size is what the card has to fit.
    qrView_->viewport()->installEventFilter(this);
    views_->addWidget(qrView_);
    layout->addWidget(views_, 1);
    setFocusProxy(field_->edit());
}

// Takes the shorter side, less 80 pixels, held between 200 and 520. A 600 by 400 view gives 320,
// 1000 by 900 gives 520, and 250 by 700 gives 200, where the scroll area takes over if the card
// does not fit. The inner max keeps the upper bound from falling below zero, since std::clamp
// needs ordered bounds.
int VoucherScreen::qrSizeFor(QSize available)
{
    const int side = std::clamp(available.width(), 0, std::max(0, available.height()));
    return std::clamp(side - 80, 200, 520);
}

void VoucherScreen::generate()
{
    // Surrounding spaces are dropped, and a blank field does nothing.
    const QString code = field_->text().trimmed();
    if (!code.isEmpty())
        showCode(code);
}

// A captured code needs no tap on the button: it is put in the field, so the entry page agrees
// with the card, and drawn at once as it came.
void VoucherScreen::takeScanned(const QString& code)
{
    field_->setText(code);
    showCode(code);
}

void VoucherScreen::showCode(const QString& code)
{
    generated_ = code;
    auto* holder = new QWidget(qrView_);
    auto* centre = new QVBoxLayout(holder);
    centre->setAlignment(Qt::AlignCenter);
    // The viewport may not have its final size before the page is first shown; the resize event
    // that follows corrects the card through fitQr().
    card_ = new ui::ScannableQrCard(code, kCaption, qrSizeFor(qrView_->viewport()->size()), true, holder);
    centre->addWidget(card_);
    // setWidget() would delete the previous holder on the spot, so it is taken out first and
    // discarded later.
    if (QWidget* old = qrView_->takeWidget())
        ui::discardLater(old);
    qrView_->setWidget(holder);
    views_->setCurrentWidget(qrView_);
    newVoucher_->show();
}

void VoucherScreen::reset()
{
    generated_.reset();
    field_->setText(QString());
    newVoucher_->hide();
    views_->setCurrentIndex(0);
    if (QWidget* old = qrView_->takeWidget())
        ui::discardLater(old);
    // The card belongs to the holder just discarded; clearing the pointer makes fitQr() skip
    // resizes until the next code.
    card_ = nullptr;
    field_->edit()->setFocus();
}

void VoucherScreen::fitQr()
{
    if (card_)
        card_->setQrSize(qrSizeFor(qrView_->viewport()->size()));
}

bool VoucherScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qrView_->viewport() && event->type() == QEvent::Resize)
        fitQr();
    // The event is only observed: the base class result lets the viewport handle its own resize as
    // usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace ravelin::pos
