/*
 * Builds the till page and moves a cart on to payment. build() lays out the header, product
 * browser and cart panels from wide_, and runs again when the width crosses 600 pixels or the
 * signed-in permissions change, so what must outlive a rebuild (busy_, tabShown_) is kept in the
 * screen and handed to the new widgets. Cart changes reach the panels through updatePanels(),
 * which offers or withdraws the checkout action; checkout() turns the cart into payment arguments
 * and routes to the tip or payment page. One event-loop turn after construction,
 * finishJournaledSale() resumes a sale left in the journal.
 */
#include "screens/pos/pos_new_screen.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "models/pos/pos_payment.h"
#include "navigation/router.h"
#include "providers/pos/customer_display_publisher_provider.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/pos/pos_settings.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_sale_road.h"
#include "screens/pos/unfinished_sales_dialog.h"
#include "providers/accounts/staff_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/shell/till_idle_providers.h"
#include "providers/till_clock_button.h"
#include "screens/pos/cart_panel.h"
#include "screens/pos/help/pos_screen_help.h"
#include "screens/pos/pos_routes.h"
#include "screens/pos/product_browser.h"
#include "screens/pos/pair_display_dialog.h"
#include "screens/pos/till_transfer_to_bar.h"
#include "services/pos/till_search_index.h"
#include "state/provider_container.h"
#include "widgets/notice_dialog.h"
#include "widgets/provider_follow.h"
#include "widgets/tab_focus.h"
#include "widgets/transient_message.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::pos {

namespace {

// As long as the payment screen's gift-card notices: they can carry the same news.
constexpr int kJournaledSaleNoticeMs = 8000;

QFrame* tillDivider(QFrame::Shape shape, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The icon is tinted once, from the parent's palette at the time of the call, so the parent must
// already exist with its final colours.
QToolButton* toolButton(const QString& icon, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText)));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The providers that lead to build(), applyShare() and updatePanels() are followed without a first
// call, because the widgets those methods touch don't exist until build() runs at the end. Only
// the test-mode strip is set straight away.
PosNewScreen::PosNewScreen(state::ProviderContainer& container, navigation::Router& router, QWidget* parent)
    : QWidget(parent), KeepScreenAwake(container.read(tillIdleProvider)), container_(container), router_(&router)
{
    setObjectName(QStringLiteral("posNewScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    testMode_ = new QLabel(QStringLiteral("TEST MODE — No real payments will be taken"), this);
    testMode_->setObjectName(QStringLiteral("testModeStrip"));
    testMode_->setAlignment(Qt::AlignCenter);
    testMode_->setFixedHeight(32);
    testMode_->setStyleSheet(QStringLiteral("background:#FFB300;color:white;font-weight:bold;"));
    column->addWidget(testMode_);
    body_ = new QWidget(this);
    column->addWidget(body_, 1);

    ui::follow(this, container_, stripeTestModeProvider, [this](bool on) { testMode_->setVisible(on); });
    ui::follow(this, container_, posCartFractionProvider, [this](double) { applyShare(); }, ui::Now::No);
    ui::follow(this, container_, currentPermissionsProvider, [this](const auto&) { build(); }, ui::Now::No);
    // The cart decides whether there is a checkout to offer.
    ui::follow(this, container_, posCartProvider, [this](const auto&) { updatePanels(); }, ui::Now::No);
    // Must come before build(), which picks the layout from it. The width here is only Qt's
    // default or provisional size; resizeEvent() rebuilds if the real one falls on the other side
    // of the limit.
    wide_ = width() >= kWideFrom;
    build();
    // Put off until the event loop runs, so that messages and dialogs have a finished screen to
    // attach to. With this as the context object, the call is dropped if the screen is destroyed
    // first.
    QTimer::singleShot(0, this, &PosNewScreen::finishJournaledSale);
}

// Sales that were set aside are only announced here; the one that can still be finished is resumed
// with hooks that report back to this screen. With no label, or with the road already busy,
// nothing is started.
void PosNewScreen::finishJournaledSale()
{
    const std::shared_ptr<PosSaleRoad> road = container_.read(posSaleRoadProvider);
    // A journaled sale that could not be read is said at once: it may be in the store.
    if (!road->setAside().isEmpty()) {
        ui::showStayingMessage(this, PosSaleRoad::kSaleMayBeInStore + QStringLiteral("."), QStringLiteral("Show"), [this] {
            (new UnfinishedSalesDialog(container_, router_, window()))->open();
        });
    }
    const std::optional<QString> label = road->finishingLabel();
    if (!label || road->isBusy())
        return;
    PosSaleRoadHooks hooks;
    hooks.screen = this;
    hooks.giftCardNotDebited = [this](const QString& message) {
        ui::showTransientMessage(this, message, ui::MessageTone::Warning, kJournaledSaleNoticeMs);
    };
    // The notice's result is returned to the road, not dropped, so the road can tell when the
    // notice has been dealt with.
    hooks.giftCardNotIssued = [this](const QString& title, const QString& text) { return ui::awaitNotice(this, title, text); };
    // Busy is cleared before the route changes, while the screen is certain to exist. The receipt
    // travels as the route's argument.
    hooks.completed = [this](const PaidSale& receipt) {
        setBusy(false);
        if (router_)
            router_->go(kReceiptPath, QVariant::fromValue(receipt));
    };
    hooks.failed = [this](const QString& error) {
        setBusy(false);
        ui::showTransientMessage(this, error, ui::MessageTone::Error, kJournaledSaleNoticeMs);
    };
    // A refused resume leaves the screen as it was: busy is set and the "finishing" message shown
    // only once the road has accepted the sale.
    if (!road->resume(std::move(hooks)))
        return;
    setBusy(true);
    ui::showTransientMessage(this, *label);
}

PosNewScreen::~PosNewScreen() = default;

// Throws away everything inside body_ and builds it afresh for the current wide_. Both branches
// assign browser_ and cartPanel_ again; row_, chips_ and actions_ belong to the wide layout alone
// and so are reset first.
void PosNewScreen::build()
{
    // The old layout has to go first, since a widget that still has a layout won't accept another.
    // The children are deleted at once, not later, so old and new panels never share body_.
    delete body_->layout();
    for (QWidget* child : body_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    row_ = nullptr;
    chips_.clear();
    actions_ = nullptr;
    // Made before the browser because the wide layout passes it into the browser's constructor. It
    // also refills chips_, which is why the list is cleared above.
    header_ = buildHeader(wide_);
    if (wide_) {
        auto* row = new QHBoxLayout(body_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The actions panel and the header are handed to the browser and not added to this row;
        // the row itself holds only the browser, the divider and the cart.
        actions_ = new CartPanel(container_, CartSection::actions, false, body_);
        browser_ = new ProductBrowser(container_, {false, 360, header_, actions_}, body_);
        cartPanel_ = new CartPanel(container_, CartSection::cartOnly, false, body_);
        row->addWidget(browser_);
        row->addWidget(tillDivider(QFrame::VLine, body_));
        row->addWidget(cartPanel_);
        row_ = row;
        // The stretch factors can only be set once both widgets are in the row and row_ points to
        // it.
        applyShare();
    } else {
        auto* column = new QVBoxLayout(body_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(header_);
        browser_ = new ProductBrowser(container_, {true, 0, nullptr, nullptr}, body_);
        column->addWidget(browser_);
        column->addWidget(tillDivider(QFrame::HLine, body_));
        cartPanel_ = new CartPanel(container_, CartSection::full, true, body_);
        column->addWidget(cartPanel_, 1);
        fitPhonePanel();
    }
    // A new browser doesn't know whether its tab is hidden, so the remembered state is passed on.
    // Without this, a rebuild in a hidden tab would lose it.
    browser_->setShown(tabShown_);
    // Gives the new panels the current busy state and checkout action, which they'd otherwise lack
    // until the next cart change.
    updatePanels();
}

// Gives the phone layout's browser 42% of the body height left after 64 pixels are set aside. A
// body of 564 pixels gives 0.42 × 500 = 210, if the browser's own maximum allows it; a body under
// 64 pixels gives 0, not a negative height.
void PosNewScreen::fitPhonePanel()
{
    if (wide_ || !browser_)
        return;
    const double available = body_->height();
    browser_->setPanelHeight(std::clamp(0.42 * (available - 64), 0.0, double(ProductBrowser::kMostPanelHeight)));
}

void PosNewScreen::updatePanels()
{
    // An empty cart passes an empty function to the panels, so "no checkout" is told by the
    // missing action and not by a separate flag. In the phone layout actions_ is null and is
    // skipped.
    const bool offered = !container_.read(posCartProvider).items.isEmpty();
    for (CartPanel* panel : {actions_, cartPanel_}) {
        if (!panel)
            continue;
        panel->setBusy(busy_);
        panel->setCheckoutAction(offered ? std::function<void()>([this] { checkout(); }) : nullptr);
    }
}

void PosNewScreen::applyShare()
{
    const double share = container_.read(posCartFractionProvider);
    // Shares are doubles, so they're compared within 0.001. A stored share that matches none of
    // the three chips leaves them all unchecked. setChecked() doesn't emit clicked, so this can't
    // set off the chips' own handler.
    for (QToolButton* chip : std::as_const(chips_))
        chip->setChecked(std::abs(chip->property("share").toDouble() - share) < 0.001);
    // The phone layout has no row to divide; its row_ stays null.
    if (!row_)
        return;
    // A share of 0.4 becomes stretch 60 for the browser and 40 for the cart. Rounding matters
    // because a product such as 0.29 × 100 falls just under 29 in floating point and would be cut
    // to 28.
    const int p = int(std::lround(share * 100));
    row_->setStretchFactor(browser_, 100 - p);
    row_->setStretchFactor(cartPanel_, p);
}

// Permissions are read once here; the customer display button comes and goes because a permission
// change rebuilds the whole header. The clock button appears only when a service for it is
// registered.
QWidget* PosNewScreen::buildHeader(bool wide)
{
    auto* header = new QWidget(body_);
    header->setObjectName(QStringLiteral("posHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 0);
    if (wide)
        row->addWidget(buildSplitToggle(header));
    row->addStretch(1);
    if (const auto clock = container_.read(areaRegistryProvider)->services().find<TillClockButton>())
        row->addWidget(clock->clockButton(container_, header));
    if (container_.read(currentPermissionsProvider).contains(QStringLiteral("customerDisplay")))
        row->addWidget(buildCustomerDisplayButton(header));
    QToolButton* transfer = toolButton(QStringLiteral("move_down"), QStringLiteral("Transfer bottle to Bar"), header);
    connect(transfer, &QToolButton::clicked, this, [this] { openTransferToBar(container_, this); });
    row->addWidget(transfer);
    row->addWidget(unfinishedSalesButton(container_, router_, header));
    QToolButton* endOfDay = toolButton(QStringLiteral("summarize"), QStringLiteral("End of Day"), header);
    connect(endOfDay, &QToolButton::clicked, this,
        [this] { container_.notifier(tabManagerProvider).openOrFocus(kSettlementPath); });
    row->addWidget(endOfDay);
    QToolButton* help = toolButton(QStringLiteral("help_outline"), QStringLiteral("Help"), header);
    connect(help, &QToolButton::clicked, this, [this] { showPosScreenHelp(this); });
    row->addWidget(help);
    return header;
}

QWidget* PosNewScreen::buildSplitToggle(QWidget* parent)
{
    auto* toggle = new QWidget(parent);
    toggle->setObjectName(QStringLiteral("splitToggle"));
    auto* row = new QHBoxLayout(toggle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* icon = new QLabel(toggle);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("view_column"), 18, palette().color(QPalette::WindowText)));
    row->addWidget(icon);
    const double current = container_.read(posCartFractionProvider);
    // The labels read browser/cart, while the number is the cart's part alone: "60/40" stores 0.4.
    const struct {
        const char* label;
        double share;
    } chips[] = {{"60/40", 0.4}, {"50/50", 0.5}, {"40/60", 0.6}};
    for (const auto& chip : chips) {
        auto* button = new QToolButton(toggle);
        button->setText(QString::fromLatin1(chip.label));
        button->setToolTip(QStringLiteral("Cart takes %1% of the width").arg(std::lround(chip.share * 100)));
        button->setCheckable(true);
        button->setChecked(std::abs(chip.share - current) < 0.001);
        button->setProperty("share", chip.share);
        const double share = chip.share;
        // Qt toggles a checkable button on each click, so clicking the chosen chip unchecks it.
        // Calling applyShare() directly checks it again even when the stored share hasn't changed.
        connect(button, &QToolButton::clicked, this, [this, share] {
            container_.notifier(posCartFractionProvider).set(share);
            applyShare();
        });
        row->addWidget(button);
        chips_.append(button);
    }
    return toggle;
}

QToolButton* PosNewScreen::buildCustomerDisplayButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("customerDisplayButton"));
    button->setAutoRaise(true);
    // Three states from two flags: not driving a display, driving and connected, driving but not
    // connected. The connection is looked at only while driving, so an unpaired till shows the
    // pairing hint and not the error.
    const auto update = [this, button] {
        const bool driving = container_.read(customerDisplayEnabledProvider);
        const bool connected = driving && container_.read(customerDisplayConnectedProvider);
        const QPalette& palette = button->palette();
        if (!driving) {
            button->setIcon(ui::materialIcon(QStringLiteral("connected_tv"), palette.color(QPalette::ButtonText)));
            button->setToolTip(QStringLiteral("Pair customer display"));
        } else if (connected) {
            button->setIcon(ui::materialIcon(QStringLiteral("connected_tv"), QColor(0x2E, 0x7D, 0x32)));
            button->setToolTip(QStringLiteral("Customer display connected"));
        } else {
            button->setIcon(ui::materialIcon(QStringLiteral("tv_off"), design::errorColour(palette)));
            button->setToolTip(QStringLiteral(
                "Customer display NOT connected — check the display tablet is on, online, and paired"));
        }
    };
    // Tied to the button and not to the screen, because build() deletes the button and the
    // callback uses it. The second follow needs no first call: this one has already read both
    // flags.
    ui::follow(button, container_, customerDisplayEnabledProvider, [update](bool) { update(); });
    ui::follow(button, container_, customerDisplayConnectedProvider, [update](bool) { update(); }, ui::Now::No);
    connect(button, &QToolButton::clicked, this, [this] { showPairCustomerDisplayDialog(container_, this); });
    return button;
}

// The flag is stored as well as passed on, so panels made by a later build() start with the same
// state.
void PosNewScreen::setBusy(bool busy)
{
    busy_ = busy;
    updatePanels();
}

// Works on a copy of the cart taken at the start, so the checks and the payment arguments agree
// with each other. An empty cart does nothing; a gift card in the cart without a customer shows
// the message and stays on the page.
void PosNewScreen::checkout()
{
    const PosCartState cart = container_.read(posCartProvider);
    if (cart.items.isEmpty())
        return;
    const PosPaymentArgs args = PosPaymentArgs::forTillSale(
        cart, container_.notifier(shopLocationIdProvider).ensureLoaded().value_or(QString()));
    if (args.giftCardSalePence >= 1 && cart.customerId.value_or(QString()).isEmpty()) {
        ui::showTransientMessage(this, kGiftCardNeedsCustomer);
        return;
    }
    // Both must hold for the tip page: the prompt is switched on, and at least one line has a bar
    // title. With it on, a bottle and one bar drink go to the tip page; a bottle alone goes
    // straight to payment.
    const bool tip = container_.notifier(tipPromptEnabledProvider).ensureLoaded()
        && std::any_of(cart.items.begin(), cart.items.end(),
            [](const PosCartItem& item) { return isTillBarTitle(item.productTitle); });
    if (!router_)
        return;
    // Changing the route may destroy this screen, and its members with it, so the router is held
    // in a local and the screen is checked again before busy is cleared. An exception also clears
    // busy before it is passed on, or the till would stay locked.
    QPointer<PosNewScreen> self(this);
    QPointer<navigation::Router> router = router_;
    setBusy(true);
    try {
        router->go(tip ? kTipPath : kPaymentPath, QVariant::fromValue(args));
    } catch (...) {
        if (self)
            self->setBusy(false);
        throw;
    }
    if (self)
        self->setBusy(false);
}

// Rebuilds only when the limit is crossed, as from 599 to 600 pixels; other resizes keep the
// widgets and just refit the phone browser's height.
void PosNewScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= kWideFrom;
    if (wide != wide_) {
        wide_ = wide;
        build();
    } else {
        fitPhonePanel();
    }
}

bool PosNewScreen::event(QEvent* event)
{
    // The shell puts the screen into its tab's frame after building it.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followTabFocus();
    return QWidget::event(event);
}

// Connects to the tab frame around the screen, if there is one. The early return keeps repeated
// Show events from connecting the same frame twice.
void PosNewScreen::followTabFocus()
{
    ui::TabFocus* frame = ui::TabFocus::enclosing(this);
    if (frame == focusFrame_)
        return;
    if (focusFrame_)
        disconnect(focusFrame_, nullptr, this, nullptr);
    focusFrame_ = frame;
    if (frame)
        connect(frame, &ui::TabFocus::focusChanged, this, &PosNewScreen::onTabFocus);
    // The signal reports changes only, so the present state has to be asked for on joining a new
    // frame.
    onTabFocus(ui::TabFocus::of(this));
}

void PosNewScreen::onTabFocus(bool focused)
{
    // Kept even when there's no browser yet, because build() passes it to the next one.
    tabShown_ = focused;
    if (browser_)
        browser_->setShown(focused);
}

} // namespace ravelin::pos
