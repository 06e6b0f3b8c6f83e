/*
 * Takes the payment for one sale whose arguments are fixed when the page opens. The cash and card
 * buttons both end in finalise(), which hands the sale to the shared sale road; its hooks then
 * lead to the receipt or bring the error card up and the buttons back. refresh() derives the state
 * of the buttons, notices and overlay from the tendered text, busy_ and the road's check, and runs
 * after each edit, journal change and busy change. busy_ also tells the destructor whether a
 * payment was left under way.
 */
#include "screens/pos/pos_payment_screen.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "navigation/page_context.h"
#include "navigation/router.h"
#include "providers/pos/card_reader_provider.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/operation_journal.h"
#include "providers/pos/pos_sale_road.h"
#include "providers/shell/till_idle_providers.h"
#include "screens/pos/help/pos_payment_help.h"
#include "screens/pos/missing_sale_page.h"
#include "screens/pos/pos_routes.h"
#include "screens/pos/till_dialog_parts.h"
#include "state/provider_container.h"
#include "utils/pence.h"
#include "utils/money_text.h"
#include "widgets/notice_dialog.h"
#include "widgets/page_header.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

constexpr int kContentWidth = 560;
constexpr int kGap = 12;
constexpr int kGiftCardNoticeMs = 8000;

// The object name is more than a label: the style sheets select a card by "#name", which keeps its
// background from spreading to the widgets inside.
QFrame* card(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// A payment method's card under its bold title; `column` is set to its layout.
QFrame* paymentSection(QWidget* parent, const char* name, const QString& title, QVBoxLayout*& column)
{
    QFrame* section = card(parent, name);
    column = new QVBoxLayout(section);
    QLabel* heading = wrappedTextLabel(title, section);
    setBold(heading, 1.15);
    column->addWidget(heading);
    return section;
}

// One label-and-amount row of the summary card.
void addRow(QGridLayout* grid, const QString& label, const QString& amount, const char* name, QWidget* parent,
    bool bold = false)
{
    // An empty QGridLayout already counts one row, so the first entry lands in row 1 and row 0
    // stays empty. After that, each call appends below the last.
    const int row = grid->rowCount();
    QLabel* left = wrappedTextLabel(label, parent);
    QLabel* right = wrappedTextLabel(amount, parent, name);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        setBold(left);
        setBold(right, 1.2);
    }
    grid->addWidget(left, row, 0);
    grid->addWidget(right, row, 1);
}

} // namespace

// Reads the typed amount and refuses anything above 100 times the total, which catches slips such
// as a missed decimal point. For a total of £12.50 the limit is £1,250.00: that amount itself
// passes, a penny more is refused. A refusal from the reader goes through unchanged, and a reading
// without an amount is left for the caller to interpret.
typed_money::Reading parseTenderedPence(const QString& text, qint64 amountToChargePence)
{
    const typed_money::Reading reading = typed_money::read(text);
    const qint64 most = pence::times(100, amountToChargePence);
    if (reading.pence && *reading.pence > most)
        return typed_money::Reading::refused(QStringLiteral("Too large — the amount tendered can be at most 100 × the total (")
            + money::pounds(most) + QStringLiteral(")."));
    return reading;
}

// The widgets are all built before anything refreshes them, because refresh() touches the header's
// back button, the tendered field, both payment buttons, the notice and the overlay without null
// checks.
PosPaymentScreen::PosPaymentScreen(
    state::ProviderContainer& container, navigation::Router& router, PosPaymentArgs args, QWidget* parent)
    : QWidget(parent), KeepScreenAwake(container.read(tillIdleProvider)), container_(container), router_(&router),
      busyFlag_(&container.notifier(posPaymentBusyProvider)), args_(std::move(args))
{
    setObjectName(QStringLiteral("posPaymentScreen"));
    // The card-reader state is kept for the whole run from here on: the exit guard and
    // the wording of payment failures read it.
    container_.read(stripeTerminalProvider);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(
        QStringLiteral("Payment — ") + money::pounds(args_.amountToChargePence()), ui::PageHeader::Back::Shown, this);
    back_ = header->backButton();
    // Goes to the home path, not to the previous page. busy_ is tested here as well as in the
    // disabled button, so a payment under way isn't left this way.
    connect(header, &ui::PageHeader::backClicked, this, [this] {
        if (!busy_ && router_)
            router_->go(navigation::kHomePath);
    });
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showTillHelp<PosPaymentHelp>(this); });
    outer->addWidget(header);

    // The scrolling column, and the overlay over it while a payment is completed.
    auto* body = new QWidget(this);
    // The scroll area and the overlay share cell 0,0 of this grid, so they lie on top of each
    // other and always have the same size.
    auto* stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    // The helper sets column to the layout inside the scroll area; the sections must be children
    // of that layout's widget so that they scroll with it.
    QScrollArea* scroll = centredScrollColumn(body, kContentWidth, column);
    QWidget* content = column->parentWidget();
    column->setSpacing(kGap);

    testMode_ = card(content, "testModeBanner");
    testMode_->setStyleSheet(QStringLiteral("#testModeBanner { background:#FFB300; border-radius:8px; }"));
    auto* banner = new QHBoxLayout(testMode_);
    auto* warning = new QLabel(testMode_);
    warning->setPixmap(ui::materialPixmap(QStringLiteral("warning_amber"), 24, Qt::black));
    banner->addWidget(warning);
    QLabel* bannerText = wrappedTextLabel(QStringLiteral("TEST MODE — No real payments will be taken"), testMode_);
    setBold(bannerText);
    banner->addWidget(bannerText, 1);
    column->addWidget(testMode_);

    column->addWidget(buildSummary(content));
    column->addWidget(buildJournalNotice(content));
    column->addWidget(buildErrorCard(content));
    column->addWidget(buildCardSection(content));
    auto* others = new QHBoxLayout;
    others->addWidget(divider(content), 1);
    QLabel* othersLabel = plainTextLabel(QStringLiteral("Other methods"), content, "otherMethods");
    QFont small = othersLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    othersLabel->setFont(small);
    others->addWidget(othersLabel);
    others->addWidget(divider(content), 1);
    column->addLayout(others);
    column->addWidget(buildCashSection(content));
    column->addStretch(1);
    stack->addWidget(scroll, 0, 0);
    overlay_ = buildOverlay(body);
    stack->addWidget(overlay_, 0, 0);
    outer->addWidget(body, 1);

    ui::follow(this, container_, stripeTestModeProvider, [this](bool on) { testMode_->setVisible(on); });
    // A sale finished or given up elsewhere on this till may free this payment.
    connect(container_.read(operationJournalProvider).get(), &OperationJournal::changed, this, &PosPaymentScreen::refresh);
    // Sets the first state: an empty tendered field counts as exact cash, and the road may already
    // block this payment.
    refresh();
}

// Starts hidden and empty; refresh() fills it and shows it whenever the road's check comes with a
// text.
QWidget* PosPaymentScreen::buildJournalNotice(QWidget* parent)
{
    journalCard_ = card(parent, "paymentJournalNotice");
    journalCard_->setStyleSheet(QStringLiteral("#paymentJournalNotice { background:#FFE0B2; border-radius:8px; } "
                                               "#paymentJournalNotice QLabel { color:#5D4037; }"));
    auto* row = new QHBoxLayout(journalCard_);
    auto* icon = new QLabel(journalCard_);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("warning_amber"), 24, QColor(0x5D, 0x40, 0x37)));
    row->addWidget(icon, 0, Qt::AlignTop);
    journalNotice_ = wrappedTextLabel(QString(), journalCard_, "paymentJournalText");
    row->addWidget(journalNotice_, 1);
    journalCard_->setVisible(false);
    return journalCard_;
}

// busy_ decides both steps. finalise() sets it and a failure clears it, but completion doesn't, so
// the page of a paid sale closes with busy_ still true and leaves the flag and the tab's claim
// alone.
PosPaymentScreen::~PosPaymentScreen()
{
    // A completion under way owns the flag until it ends; otherwise no payment is open.
    if (!busy_ && busyFlag_)
        busyFlag_->set(false);
    // A tab's ending was claimed for its payment: freed when none was started.
    if (!busy_ && args_.draftOrder)
        container_.read(posSaleRoadProvider)->releaseTabEnding(args_.draftOrder->id);
}

// Built once, since args_ doesn't change while the page is open. The sale total and the total to
// charge are always listed; a reduction, gratuity or gift card gets a row only when its amount is
// above zero.
QWidget* PosPaymentScreen::buildSummary(QWidget* parent)
{
    QFrame* summary = card(parent, "paymentSummary");
    auto* grid = new QGridLayout(summary);
    grid->setContentsMargins(16, 12, 16, 12);
    addRow(grid, QStringLiteral("Sale total"), money::pounds(args_.subtotalPence), "summarySaleTotal", summary);
    if (args_.reductionPence > 0) {
        // A missing label and an empty one are treated alike, so the row always has a name.
        const QString label = args_.reductionLabel.value_or(QString()).isEmpty() ? QStringLiteral("Discount")
                                                                                  : *args_.reductionLabel;
        addRow(grid, label, money::takenOff(money::pounds(args_.reductionPence)), "summaryReduction",
            summary);
    }
    if (args_.tipPence > 0)
        addRow(grid, QStringLiteral("Gratuity"), money::pounds(args_.tipPence), "summaryGratuity", summary);
    // Needs both the card's id and an amount. The last digits are optional: without them the row
    // just says "Gift card".
    if (args_.giftCardId && args_.giftCardPence > 0) {
        const QString last4 = args_.giftCardLast4.value_or(QString());
        addRow(grid, QStringLiteral("Gift card") + (last4.isEmpty() ? QString() : QStringLiteral(" ••") + last4),
            money::takenOff(money::pounds(args_.giftCardPence)), "summaryGiftCard", summary);
    }
    // Placed at rowCount() like the other rows, but across both columns, so the total that follows
    // lands beneath it.
    grid->addWidget(divider(summary), grid->rowCount(), 0, 1, 2);
    addRow(grid, QStringLiteral("Total to charge"), money::pounds(args_.amountToChargePence()),
        "summaryTotalToCharge", summary, true);
    return summary;
}

// Starts hidden; showError() alone fills and shows it. The text can be selected with the mouse so
// that an error message can be copied.
QWidget* PosPaymentScreen::buildErrorCard(QWidget* parent)
{
    errorCard_ = card(parent, "paymentErrorCard");
    const QColor fill = design::errorColour(palette());
    const QColor text = design::onErrorColour(palette());
    errorCard_->setStyleSheet(QStringLiteral("#paymentErrorCard { background:%1; border-radius:8px; } "
                                             "#paymentErrorCard QLabel { color:%2; }")
                                  .arg(fill.name(), text.name()));
    auto* row = new QHBoxLayout(errorCard_);
    auto* icon = new QLabel(errorCard_);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("error"), 24, text));
    row->addWidget(icon, 0, Qt::AlignTop);
    errorLabel_ = wrappedTextLabel(QString(), errorCard_, "paymentErrorText");
    errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(errorLabel_, 1);
    errorCard_->setVisible(false);
    return errorCard_;
}

// Nothing is charged from here: the button records a payment already taken on a separate terminal,
// which is why it needs no amount.
QWidget* PosPaymentScreen::buildCardSection(QWidget* parent)
{
    QVBoxLayout* column = nullptr;
    QFrame* section = paymentSection(parent, "cardSection", QStringLiteral("Card payment"), column);
    column->addWidget(wrappedTextLabel(QStringLiteral("The in-app card reader (Tap to Pay / WisePad 3) is only available on the "
                                                "Android till device. On this desktop, take the card on your separate "
                                                "terminal, then record it here."),
        section, "cardNote"));
    card_ = new QPushButton(QStringLiteral("Record card payment (external terminal)"), section);
    card_->setObjectName(QStringLiteral("externalCardButton"));
    card_->setMinimumHeight(48);
    card_->setIcon(ui::materialIcon(QStringLiteral("credit_card"), palette().color(QPalette::HighlightedText)));
    // A style sheet replaces the button's native look, including its greyed-out form, so the
    // disabled colour has to be given here or a blocked button would look ready to press.
    card_->setStyleSheet(QStringLiteral("QPushButton { background:%1; color:%2; border-radius:8px; padding:0 16px; } "
                                        "QPushButton:disabled { background:%3; }")
                             .arg(palette().color(QPalette::Highlight).name(),
                                 palette().color(QPalette::HighlightedText).name(),
                                 palette().color(QPalette::Mid).name()));
    connect(card_, &QPushButton::clicked, this, &PosPaymentScreen::payExternalCard);
    column->addWidget(card_);
    return section;
}

QWidget* PosPaymentScreen::buildCashSection(QWidget* parent)
{
    QVBoxLayout* column = nullptr;
    QFrame* section = paymentSection(parent, "cashSection", QStringLiteral("Cash payment"), column);
    column->addWidget(wrappedTextLabel(QStringLiteral("Amount tendered"), section, "tenderedLabel"));
    auto* entry = new QHBoxLayout;
    entry->addWidget(wrappedTextLabel(QStringLiteral("£"), section, "tenderedPrefix"));
    tendered_ = new QLineEdit(section);
    tendered_->setObjectName(QStringLiteral("tenderedField"));
    // Only a hint for on-screen keyboards; any text can still be typed or pasted, so the checking
    // is done by parseTenderedPence().
    tendered_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Each edit runs refresh(), which updates the refusal message, the change due and the cash
    // button as the cashier types.
    connect(tendered_, &QLineEdit::textChanged, this, &PosPaymentScreen::refresh);
    entry->addWidget(tendered_, 1);
    column->addLayout(entry);
    tenderedMessage_ = errorLine(section);
    tenderedMessage_->setObjectName(QStringLiteral("tenderedMessage"));
    column->addWidget(tenderedMessage_);
    change_ = wrappedTextLabel(QString(), section, "changeDue");
    setBold(change_);
    column->addWidget(change_);
    cash_ = new QPushButton(QStringLiteral("Accept cash payment"), section);
    cash_->setObjectName(QStringLiteral("cashButton"));
    cash_->setMinimumHeight(48);
    connect(cash_, &QPushButton::clicked, this, &PosPaymentScreen::payWithCash);
    column->addWidget(cash_);
    return section;
}

// Covers the scrolling column while a payment runs and catches mouse clicks meant for it. It
// doesn't stop the keyboard, so refresh() disables the payment buttons as well.
QWidget* PosPaymentScreen::buildOverlay(QWidget* parent)
{
    auto* overlay = new QWidget(parent);
    overlay->setObjectName(QStringLiteral("processingOverlay"));
    // Makes Qt paint the style sheet's background on this widget, which gives the half-transparent
    // dimming.
    overlay->setAttribute(Qt::WA_StyledBackground);
    overlay->setStyleSheet(QStringLiteral("#processingOverlay { background: rgba(0, 0, 0, 110); }"));
    auto* centre = new QVBoxLayout(overlay);
    QFrame* box = card(overlay, "processingCard");
    box->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 24, 32, 24);
    column->addWidget(new ui::ProgressRing(40, palette().color(QPalette::Highlight), box), 0, Qt::AlignHCenter);
    QLabel* text = plainTextLabel(QStringLiteral("Processing payment…"), box, "processingText");
    column->addWidget(text, 0, Qt::AlignHCenter);
    centre->addWidget(box, 0, Qt::AlignCenter);
    overlay->setVisible(false);
    return overlay;
}

// An empty field means exact cash. For a total of £12.50, an empty field passes on 1250 pence,
// "20" passes on 2000, and "10" shows the error and goes no further.
void PosPaymentScreen::payWithCash()
{
    // The same conditions disable the button; they're tested again so that a call by another route
    // can't start a second or blocked payment.
    if (busy_ || blocked_)
        return;
    const qint64 amount = args_.amountToChargePence();
    const typed_money::Reading reading = parseTenderedPence(tendered_->text(), amount);
    // Returns without an error card because refresh() has already put the refusal under the field.
    if (reading.isRefused())
        return;
    const qint64 tendered = reading.pence.value_or(amount);
    if (tendered < amount) {
        showError(QStringLiteral("Tendered amount (£") + money::decimals(tendered)
            + QStringLiteral(") is less than the total of £") + money::decimals(amount) + QStringLiteral("."));
        return;
    }
    finalise(PosPaymentMethod::cash, tendered);
}

void PosPaymentScreen::payExternalCard()
{
    if (busy_ || blocked_)
        return;
    finalise(PosPaymentMethod::externalCard, 0);
}

// Starts the sale on the road. The outcome comes through the hooks, so a normal return from here
// means only that the sale was accepted, not that it was paid.
void PosPaymentScreen::finalise(PosPaymentMethod method, qint64 tenderedPence)
{
    // Set before pay(), so the buttons are already disabled and the overlay is up while the road
    // works. The previous attempt's error is cleared too, so it can't be taken for this one's.
    setBusy(true);
    showError(std::nullopt);
    PosSaleRoadHooks hooks;
    hooks.screen = this;
    hooks.giftCardNotDebited = [this](const QString& message) {
        ui::showTransientMessage(this, message, ui::MessageTone::Warning, kGiftCardNoticeMs);
    };
    hooks.giftCardNotIssued = [this](const QString& title, const QString& text) {
        return ui::awaitNotice(this, title, text);
    };
    // busy_ is left set on purpose: the page stays locked until the receipt replaces it, and the
    // destructor then treats the payment as started.
    hooks.completed = [this](const PaidSale& receipt) {
        if (router_)
            router_->go(kReceiptPath, QVariant::fromValue(receipt));
    };
    // Unlocks the page first, then shows the reason, so the cashier can try again or pick the
    // other method.
    hooks.failed = [this](const QString& error) {
        setBusy(false);
        showError(error);
    };
    const std::shared_ptr<PosSaleRoad> road = container_.read(posSaleRoadProvider);
    // False means the road didn't take the sale, so the page is unlocked here. The road is asked
    // why: a blocked check brings its own text, and otherwise the message says the tab is already
    // being ended.
    if (!road->pay(args_, method, tenderedPence, std::move(hooks))) {
        const PaymentCheck check = road->check(args_);
        setBusy(false);
        showError(check.kind == PaymentCheck::Kind::blocked ? check.text : BarTabsNotifier::kEndingUnderWayMessage);
    }
}

void PosPaymentScreen::setBusy(bool busy)
{
    busy_ = busy;
    refresh();
}

// An empty optional hides the card; a value, even an empty string, shows it.
void PosPaymentScreen::showError(std::optional<QString> error)
{
    error_ = std::move(error);
    errorLabel_->setText(error_.value_or(QString()));
    errorCard_->setVisible(error_.has_value());
}

// The one place that sets what can be pressed. It works everything out afresh from the current
// state, so it can be called at any time and in any order once the widgets exist.
void PosPaymentScreen::refresh()
{
    const qint64 amount = args_.amountToChargePence();
    const typed_money::Reading reading = parseTenderedPence(tendered_->text(), amount);
    setErrorLine(tenderedMessage_, reading.refusal);
    const std::optional<qint64> tendered = reading.pence;
    // Three cases pass or fail here. With £12.50 to charge, an empty field is enough and shows no
    // change, "20" is enough and shows £7.50 change, and "10" or a refused text disables the cash
    // button.
    const bool enough = !reading.isRefused() && (!tendered || *tendered >= amount);
    const bool showsChange = tendered && *tendered > amount;
    change_->setVisible(showsChange);
    change_->setText(showsChange ? QStringLiteral("Change due: ") + money::pounds(*tendered - amount) : QString());
    // While a payment is under way the last answer stands, so journal changes made in the meantime
    // don't alter this page's notice or blocked_. The call from setBusy(false) asks the road
    // again.
    if (!busy_) {
        const PaymentCheck check = container_.read(posSaleRoadProvider)->check(args_);
        blocked_ = check.kind == PaymentCheck::Kind::blocked;
        journalNotice_->setText(check.text);
        // Shown for any text the check returns, not only a blocking one, so a notice can be
        // visible while the buttons still work.
        journalCard_->setVisible(!check.text.isEmpty());
    }
    cash_->setEnabled(!busy_ && enough && !blocked_);
    // The card button ignores the tendered field: a refused or short cash amount doesn't stop a
    // card payment.
    card_->setEnabled(!busy_ && !blocked_);
    back_->setEnabled(!busy_);
    overlay_->setVisible(busy_);
    // Raised on each refresh while busy, so nothing in the same body can lie above it.
    if (busy_)
        overlay_->raise();
}

// The type is tested first because QVariant::value() would quietly return default-constructed
// arguments for a missing or different payload, and the page would open on a sale that doesn't
// exist. The widget is returned without a parent, for the caller to place.
QWidget* buildPaymentPage(const navigation::PageContext& context)
{
    if (context.arguments.metaType() != QMetaType::fromType<PosPaymentArgs>())
        return missingSalePage(QStringLiteral("Payment"), QStringLiteral("There is no sale to pay for."), context.router);
    return new PosPaymentScreen(context.container, context.router, context.arguments.value<PosPaymentArgs>());
}

} // namespace ravelin::pos
