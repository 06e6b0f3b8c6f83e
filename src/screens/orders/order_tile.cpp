/*
 * Shows one order as a checkable header over a body that is built on first opening. When the list
 * brought only part of the order, opening shows a waiting label while readWhole() fetches the
 * rest, then puts the real body in its place. The action buttons check busy_, and dialog_ where
 * they open one, then pass a task to run(), which marks the action busy and leaves follow() to
 * clear the mark and show the outcome. The tile can be deleted during either wait, so both
 * coroutines hold guarded pointers and test them before touching it again.
 */
#include "screens/orders/order_tile.h"

#include "screens/orders/label_colours.h"
#include "screens/orders/schedule_dialog.h"
#include "screens/orders/vat_receipt_dialog.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/orders/orders_providers.h"
#include "providers/device_providers.h"
#include "providers/online_store/inventory_providers.h"
#include "state/provider_container.h"
#include "utils/orders/order_tile_labels.h"
#include "utils/orders/tasting_date.h"
#include "widgets/add_to_restock_button.h"
#include "widgets/busy_button.h"
#include "widgets/clamped_label.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ravelin::orders {

namespace {

const QColor kTeal(0x00, 0x79, 0x6B);

// A small rounded label in the colour on a light tint of it.
QLabel* pill(const OrderLabel& label, QWidget* parent)
{
    QLabel* pill = ui::plainLabel(label.text, parent);
    pill->setObjectName(QStringLiteral("statusPill"));
    pill->setWordWrap(false);
    const QColor colour = labelColour(label.colour);
    QColor tint = colour;
    tint.setAlphaF(0.12);
    // The tint needs the form with alpha; the plain name() drops it and would give a full-strength
    // background.
    pill->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:8px;padding:1px 6px;font-size:11px;")
                            .arg(colour.name(), tint.name(QColor::HexArgb)));
    // Keeps the label's colour value readable, as the style sheet holds only the shade.
    pill->setProperty("labelColour", static_cast<int>(label.colour));
    return pill;
}

// A row of the opened tile: an icon, a fixed-width semi-bold label and the value.
QWidget* infoRow(const QString& icon, const QString& label, const QString& value, QWidget* parent,
    std::optional<QColor> valueColour = std::nullopt, bool bold = false)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("infoRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* glyph = new QLabel(row);
    glyph->setPixmap(ui::materialPixmap(icon, 16, row->palette().color(QPalette::WindowText)));
    layout->addWidget(glyph, 0, Qt::AlignTop);
    QLabel* name = ui::plainLabel(label, row);
    name->setObjectName(QStringLiteral("infoLabel"));
    // One width for every label lines the values up in a column.
    name->setFixedWidth(130);
    QFont font = name->font();
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    layout->addWidget(name, 0, Qt::AlignTop);
    QLabel* text = ui::plainLabel(value, row);
    text->setObjectName(QStringLiteral("infoValue"));
    if (valueColour)
        text->setStyleSheet(QStringLiteral("color:%1;").arg(valueColour->name()));
    if (bold) {
        QFont strong = text->font();
        strong.setBold(true);
        text->setFont(strong);
    }
    layout->addWidget(text, 1);
    return row;
}

QFrame* divider(QWidget* parent)
{
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    return rule;
}

} // namespace

OrderTile::OrderTile(state::ProviderContainer& container, ShopifyOrder order, bool expanded, QWidget* parent)
    : QWidget(parent), container_(container), order_(std::move(order)), actions_(container)
{
    setObjectName(QStringLiteral("orderTile"));
    build(expanded);
}

// Runs once, from the constructor. The body is left to setExpanded(), so a tile made closed costs
// only its header.
void OrderTile::build(bool expanded)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    header_ = new QPushButton(this);
    header_->setObjectName(QStringLiteral("orderHeader"));
    header_->setFlat(true);
    header_->setCheckable(true);
    auto* headerLayout = new QVBoxLayout(header_);
    auto* top = new QHBoxLayout;
    QLabel* name = ui::boldPlainLabel(order_.name, header_);
    name->setObjectName(QStringLiteral("orderName"));
    name->setWordWrap(false);
    top->addWidget(name);
    for (const OrderLabel& label : orderHeaderLabels(order_))
        top->addWidget(pill(label, header_));
    top->addStretch(1);
    headerLayout->addLayout(top);
    auto* summary = new ui::ClampedLabel(orderSummary(order_), 2, header_);
    summary->setObjectName(QStringLiteral("orderSummary"));
    headerLayout->addWidget(summary);
    // A push button takes its size from its own text and icon, not from a layout placed in it, so
    // the height is set by hand.
    header_->setMinimumHeight(headerLayout->sizeHint().height());
    layout->addWidget(header_);
    // The signal goes out only when the header is toggled, after the body has followed, so a
    // listener finds the tile in its new state.
    connect(header_, &QPushButton::toggled, this, [this](bool open) {
        setExpanded(open);
        emit expandedChanged(open);
    });
    setExpanded(expanded);
}

bool OrderTile::isExpanded() const { return header_->isChecked(); }

// Sets header and body to the wanted state without emitting expandedChanged. The body is made when
// first needed and afterwards only hidden and shown.
void OrderTile::setExpanded(bool expanded)
{
    // Without the blocker setChecked() would fire toggled, which calls this method again and
    // reports a change the user did not make.
    const QSignalBlocker quiet(header_);
    header_->setChecked(expanded);
    // After a failed read, closing and opening the tile tries again: the label with the error
    // goes, and the block below starts a new read.
    if (expanded && body_ && wholeFailed_) {
        delete body_;
        body_ = nullptr;
    }
    if (expanded && !body_) {
        if (order_.listOnly) {
            wholeFailed_ = false;
            QLabel* waiting = ui::plainLabel(QStringLiteral("Loading the order\u2026"), this);
            waiting->setObjectName(QStringLiteral("orderBodyLoading"));
            // body_ has to be set and placed before the read starts, since readWhole() may finish
            // within that very call and replace it.
            body_ = waiting;
            layout()->addWidget(body_);
            // A whole order already read comes back at once and replaces the label.
            platform::startDetached(readWhole(QPointer(this)), QStringLiteral("whole order"));
        } else {
            body_ = buildBody();
            layout()->addWidget(body_);
        }
    }
    if (body_)
        body_->setVisible(expanded);
}

// Works on a guarded pointer instead of a bare this, because the list drops tiles that scroll out
// of sight while their read is still under way.
QCoro::Task<> OrderTile::readWhole(QPointer<OrderTile> tile)
{
    // Stays empty when the read throws, which the code below takes as the sign of failure.
    std::optional<ShopifyOrder> whole;
    QString failure;
    try {
        QCoro::Task<ShopifyOrder> read = tile->container_.notifier(ordersProvider).wholeOrder(tile->order_.id);
        whole = co_await std::move(read);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // Nothing of the tile may be used after the wait until this test has passed.
    if (!tile)
        co_return;
    if (!whole) {
        // Makes the next opening in setExpanded() start over; until then the label tells the
        // reason.
        tile->wholeFailed_ = true;
        if (auto* waiting = qobject_cast<QLabel*>(tile->body_))
            waiting->setText(QStringLiteral("The order could not be read: ") + failure);
        co_return;
    }
    // The order is replaced first, since buildBody() and the actions of its buttons read order_.
    tile->order_ = std::move(*whole);
    delete tile->body_;
    tile->body_ = tile->buildBody();
    tile->layout()->addWidget(tile->body_);
    // The user may have closed the tile while the order was being read.
    tile->body_->setVisible(tile->isExpanded());
}

// Adds a row only for what the order has, reading order_ as it stands now. The caller places the
// widget in the tile's layout and stores it in body_.
QWidget* OrderTile::buildBody()
{
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("orderBody"));
    auto* column = new QVBoxLayout(body);
    if (const std::optional<QString> label = order_.fulfillmentLocationLabel()) {
        const QStringList names = order_.fulfillmentLocationNames;
        // Two or more names mean a split order, where each place is listed: "North" and "South"
        // give both names on lines of their own and then "Pick from all 2".
        if (names.size() < 2) {
            column->addWidget(infoRow(QStringLiteral("place"), QStringLiteral("Fulfilled at"), *label, body));
        } else {
            column->addWidget(infoRow(QStringLiteral("call_split"), QStringLiteral("Fulfilled at (SPLIT)"),
                names.join(u'\n') + QStringLiteral("\nPick from all ") + QString::number(names.size()), body));
        }
    }
    // Name and phone only accompany an address; without one there is no "Ship to" row at all.
    if (order_.shippingAddressLine) {
        QStringList shipTo;
        if (order_.shippingName)
            shipTo.append(*order_.shippingName);
        shipTo.append(*order_.shippingAddressLine);
        if (order_.shippingPhone)
            shipTo.append(*order_.shippingPhone);
        column->addWidget(infoRow(QStringLiteral("local_shipping"), QStringLiteral("Ship to"), shipTo.join(u'\n'), body));
    }
    if (order_.billingAddressLine)
        column->addWidget(infoRow(QStringLiteral("receipt"), QStringLiteral("Bill to"), *order_.billingAddressLine, body));
    // Collecting in the shop takes the place of any shipping method and stands out in bold
    // highlight.
    if (order_.isCollectInShop()) {
        column->addWidget(infoRow(QStringLiteral("inventory_2"), QStringLiteral("Postage"),
            QStringLiteral("Collect in Shop Order"), body, palette().color(QPalette::Highlight), true));
    } else if (order_.shippingMethod) {
        // A method "Courier" with the price "4.50" in GBP reads "Courier — GBP 4.50"; without a
        // price only the method is shown.
        QString postage = *order_.shippingMethod;
        if (order_.shippingPrice)
            postage += QStringLiteral(" — ") + order_.currencyCode + u' ' + *order_.shippingPrice;
        column->addWidget(infoRow(QStringLiteral("inventory_2"), QStringLiteral("Postage"), postage, body));
    }
    if (order_.note && !order_.note->isEmpty())
        column->addWidget(infoRow(QStringLiteral("notes"), QStringLiteral("Note"), *order_.note, body));
    column->addWidget(divider(body));
    for (const OrderLineItem& line : order_.lineItems) {
        auto* row = new QHBoxLayout;
        QLabel* text = ui::plainLabel(orderLineText(line), body);
        text->setObjectName(QStringLiteral("orderLine"));
        row->addWidget(text, 1);
        // The restock button needs a variant to add, so a line without one shows just its text.
        if (line.variantId) {
            row->addWidget(new ui::AddToRestockButton(
                *line.variantId, RestockSource::orders, RestockReason::picking, line.quantity, false, line.title, body));
        }
        column->addLayout(row);
    }
    column->addWidget(divider(body));
    auto* receiptRow = new QHBoxLayout;
    receiptRow->addStretch(1);
    vatReceipt_ = new QPushButton(QStringLiteral("VAT Receipt"), body);
    vatReceipt_->setObjectName(QStringLiteral("vatReceiptButton"));
    connect(vatReceipt_, &QPushButton::clicked, this, &OrderTile::openVatReceipt);
    receiptRow->addWidget(vatReceipt_);
    column->addLayout(receiptRow);
    // The two rows do not exclude each other: an order with both open and held parts gets both.
    if (!order_.openFulfillmentOrderIds.isEmpty())
        addActionRow(column, body);
    if (!order_.onHoldFulfillmentOrderIds.isEmpty())
        addHoldRow(column, body);
    return body;
}

// Enters the button under its action, where setBusy() looks it up. There is one place per action,
// so a second button for the same action would take over from the first.
ui::BusyButton* OrderTile::actionButton(Action action, const QString& text, const QString& icon, QWidget* host)
{
    auto* button = new ui::BusyButton(text, host);
    button->setIcon(ui::materialIcon(icon, palette().color(QPalette::ButtonText)));
    buttons_[action] = button;
    return button;
}

void OrderTile::addActionRow(QVBoxLayout* column, QWidget* host)
{
    auto* row = new QWidget(host);
    row->setObjectName(QStringLiteral("actionRow"));
    auto* flow = new ui::FlowLayout(row);
    ui::BusyButton* move = actionButton(changingLocation, QStringLiteral("Change Location"), QStringLiteral("swap_horiz"), row);
    move->setObjectName(QStringLiteral("changeLocationButton"));
    connect(move, &QPushButton::clicked, this, &OrderTile::changeLocation);
    flow->addWidget(move);
    ui::BusyButton* later = actionButton(scheduling, QStringLiteral("Schedule"), QStringLiteral("event"), row);
    later->setObjectName(QStringLiteral("scheduleButton"));
    connect(later, &QPushButton::clicked, this, &OrderTile::schedule);
    flow->addWidget(later);
    // Caption, icon and colour tell the present state, while a click reverses it either way.
    const bool picked = order_.isShelfPicked();
    ui::BusyButton* shelfButton = actionButton(shelf, picked ? QStringLiteral("Off Shelf ✓") : QStringLiteral("Taken Off Shelf"),
        picked ? QStringLiteral("inventory") : QStringLiteral("inventory_2"), row);
    shelfButton->setObjectName(QStringLiteral("shelfButton"));
    if (picked)
        shelfButton->setStyleSheet(QStringLiteral("color:%1;").arg(kTeal.name()));
    connect(shelfButton, &QPushButton::clicked, this, &OrderTile::toggleShelfPicked);
    flow->addWidget(shelfButton);
    // Orders collected in the shop get an extra button for readiness, and their closing action
    // reads "Mark Collected" instead of "Fulfil Order".
    const bool pickup = order_.isCollectInShop();
    if (pickup) {
        const bool ready = order_.isReadyToCollect();
        ui::BusyButton* readyButton = actionButton(markingReady,
            ready ? QStringLiteral("Ready to Collect ✓") : QStringLiteral("Mark Ready to Collect"),
            QStringLiteral("notifications_active"), row);
        readyButton->setObjectName(QStringLiteral("readyButton"));
        if (ready)
            readyButton->setStyleSheet(QStringLiteral("color:%1;").arg(labelColour(LabelColour::green).name()));
        // Readiness can be set once but not taken back here, so the button then serves as a sign
        // only.
        readyButton->setEnabled(!ready);
        connect(readyButton, &QPushButton::clicked, this, &OrderTile::markReadyToCollect);
        flow->addWidget(readyButton);
    }
    ui::BusyButton* main = actionButton(fulfilling, pickup ? QStringLiteral("Mark Collected") : QStringLiteral("Fulfil Order"),
        QStringLiteral("check_circle"), row);
    main->setObjectName(QStringLiteral("fulfilButton"));
    main->setStyleSheet(QStringLiteral("background:%1;color:white;").arg(labelColour(LabelColour::green).name()));
    connect(main, &QPushButton::clicked, this, &OrderTile::fulfil);
    flow->addWidget(main);
    column->addWidget(row);
}

void OrderTile::addHoldRow(QVBoxLayout* column, QWidget* host)
{
    auto* row = new QHBoxLayout;
    if (order_.holdReason) {
        auto* clock = new QLabel(host);
        clock->setPixmap(ui::materialPixmap(QStringLiteral("schedule"), 16, labelColour(LabelColour::blue)));
        row->addWidget(clock);
        QLabel* notes = ui::plainLabel(QStringLiteral("On hold: ") + *order_.holdReason, host);
        notes->setObjectName(QStringLiteral("holdNotes"));
        notes->setStyleSheet(QStringLiteral("color:%1;").arg(labelColour(LabelColour::blue).name()));
        row->addWidget(notes, 1);
    } else {
        // Keeps the release button at the right when there is no reason to fill the row.
        row->addStretch(1);
    }
    ui::BusyButton* release = actionButton(releasing, QStringLiteral("Release Hold"), QStringLiteral("lock_open"), host);
    release->setObjectName(QStringLiteral("releaseHoldButton"));
    connect(release, &QPushButton::clicked, this, &OrderTile::releaseHold);
    row->addWidget(release);
    column->addLayout(row);
}

// Asks without blocking: open() returns at once, and the given method runs later if the user
// agrees. Things may change in between, so that method has to check again whatever must still
// hold.
void OrderTile::confirm(const QString& title, const QString& text, const QString& yes, void (OrderTile::*then)())
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("orderConfirm"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The title and text can carry an order's name, which must not be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* accept = box->addButton(yes, QMessageBox::AcceptRole);
    accept->setObjectName(QStringLiteral("confirmButton"));
    connect(accept, &QPushButton::clicked, this, then);
    // While this is set, the methods that open a dialog turn further clicks away.
    dialog_ = box;
    box->open();
}

void OrderTile::setBusy(Action action, bool busy)
{
    // Noted even when no button exists for the action, as the guards read busy_ and not the
    // button.
    busy_[action] = busy;
    if (ui::BusyButton* button = buttons_[action]) {
        button->setBusy(busy);
        // An order already ready keeps its button disabled after the action ends, not just while
        // it runs.
        if (action == markingReady)
            button->setEnabled(!busy && !order_.isReadyToCollect());
    }
}

// Does not check whether the action is already running; callers test busy_ before they create the
// task.
void OrderTile::run(Action action, QCoro::Task<std::optional<OrderNotice>> task)
{
    setBusy(action, true);
    // The host is handed over now, so follow() can still reach it when the tile is gone by the
    // end.
    platform::startDetached(follow(QPointer(this), noticeHost_, action, std::move(task)), QStringLiteral("order action"));
}

// Takes its own copies of both guarded pointers, as it may outlive the tile that started it.
QCoro::Task<> OrderTile::follow(QPointer<OrderTile> tile, QPointer<QWidget> host, Action action,
    QCoro::Task<std::optional<OrderNotice>> task)
{
    const std::optional<OrderNotice> notice = co_await std::move(task);
    if (tile)
        tile->setBusy(action, false);
    // The tile shows the notice if it still exists, otherwise the host does. With neither, or when
    // the action returned no notice, nothing is shown.
    QWidget* target = tile ? static_cast<QWidget*>(tile) : host.data();
    if (!notice || !target)
        co_return;
    const ui::MessageTone tone = notice->tone == OrderNotice::Tone::error ? ui::MessageTone::Error
        : notice->tone == OrderNotice::Tone::success                     ? ui::MessageTone::Success
                                                                         : ui::MessageTone::Normal;
    ui::showTransientMessage(target, notice->text, tone, notice->durationMs);
}

// Only asks; the work starts in startFulfil(). The wording differs because an order collected in
// person sends the customer no email.
void OrderTile::fulfil()
{
    if (busy_[fulfilling] || dialog_)
        return;
    if (order_.isCollectInShop()) {
        confirm(QStringLiteral("Mark ") + order_.name + QStringLiteral(" collected?"),
            QStringLiteral("This marks the order as collected (fulfilled) in Shopify. The customer is not emailed, as they "
                           "have collected in person."),
            QStringLiteral("Mark Collected"), &OrderTile::startFulfil);
    } else {
        confirm(QStringLiteral("Fulfil ") + order_.name + u'?',
            QStringLiteral("This will mark the order as fulfilled in Shopify and notify the customer."), QStringLiteral("Fulfil"),
            &OrderTile::startFulfil);
    }
}

void OrderTile::startFulfil()
{
    // Tested again, since the question may have stood open for some time. The connection is tested
    // only here.
    if (!busy_[fulfilling] && actions_.connected())
        run(fulfilling, actions_.fulfil(order_));
}

void OrderTile::markReadyToCollect()
{
    // Runs without a question, but does nothing for an order that is already ready.
    if (!busy_[markingReady] && !order_.isReadyToCollect() && actions_.connected())
        run(markingReady, actions_.markReadyToCollect(order_));
}

// Also runs at once, and the same click serves both directions.
void OrderTile::toggleShelfPicked()
{
    if (!busy_[shelf] && actions_.connected())
        run(shelf, actions_.toggleShelfPicked(order_));
}

void OrderTile::changeLocation()
{
    if (busy_[changingLocation] || dialog_ || !actions_.connected())
        return;
    auto& locations = container_.notifier(locationsProvider);
    const QList<ShopifyLocation>* known = locations.state().valueOrNull();
    // Locations not loaded yet and an empty list end in the same message.
    if (!known || known->isEmpty()) {
        ui::showTransientMessage(this, QStringLiteral("No locations available."));
        return;
    }
    QList<ShopifyLocation> active;
    for (const ShopifyLocation& location : *known) {
        // The box lists active locations only, so its positions match this list and not the full
        // one. With A and C active and B not, position 1 is C.
        if (location.isActive)
            active.append(location);
    }
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("changeLocationDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Change Location — ") + order_.name);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(ui::boldPlainLabel(dialog->windowTitle(), dialog));
    layout->addWidget(ui::plainLabel(QStringLiteral("New location"), dialog));
    auto* choice = new QComboBox(dialog);
    choice->setObjectName(QStringLiteral("newLocation"));
    choice->setPlaceholderText(QStringLiteral("New location"));
    for (const ShopifyLocation& location : active)
        choice->addItem(location.name);
    // Starts with nothing chosen, so the order cannot be moved to a place the user did not pick;
    // "Move" stays disabled until then.
    choice->setCurrentIndex(-1);
    layout->addWidget(choice);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* move = buttons->addButton(QStringLiteral("Move"), QDialogButtonBox::AcceptRole);
    move->setObjectName(QStringLiteral("moveButton"));
    move->setEnabled(false);
    connect(choice, &QComboBox::currentIndexChanged, move, [move](int index) { move->setEnabled(index >= 0); });
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The list of active locations is copied into the handler, so the chosen position still fits
    // if the provider's list changes while the dialog is open.
    connect(move, &QPushButton::clicked, this, [this, dialog, choice, active] {
        // Read before accept(), which closes a dialog that deletes itself.
        const int index = choice->currentIndex();
        dialog->accept();
        if (index >= 0 && !busy_[changingLocation])
            run(changingLocation, actions_.moveTo(order_, active.at(index)));
    });
    layout->addWidget(buttons);
    dialog_ = dialog;
    dialog->open();
}

// The connection is tested before the question here, so startRelease() checks only that no release
// is running.
void OrderTile::releaseHold()
{
    if (busy_[releasing] || dialog_ || !actions_.connected())
        return;
    confirm(QStringLiteral("Release hold on ") + order_.name + u'?',
        QStringLiteral("This will make the order available for fulfilment again."), QStringLiteral("Release"),
        &OrderTile::startRelease);
}

void OrderTile::startRelease()
{
    if (!busy_[releasing])
        run(releasing, actions_.releaseHold(order_));
}

void OrderTile::schedule()
{
    // Scheduling works on the open parts of an order, so without them no dialog opens.
    if (busy_[scheduling] || dialog_ || !actions_.connected() || order_.openFulfillmentOrderIds.isEmpty())
        return;
    // The provider holds a function that tells the time; the second pair of brackets calls it.
    const QDateTime now = container_.read(clockProvider)();
    const std::optional<QDate> tasting = tastingDateOf(order_);
    // A tasting date found in the order wins. Otherwise the proposal lies a week ahead: 7 * 24 *
    // 3600 = 604800 seconds, so noon on the 10th gives the 17th.
    const QDate proposed = tasting ? *tasting : now.addSecs(7 * 24 * 3600).date();
    auto* dialog = new ScheduleDialog(
        order_.name, proposed, tasting ? QStringLiteral("Tasting event") : QString(), tasting.has_value(), now.date(), this);
    // The dialog reports date and note, while the action takes the note first.
    connect(dialog, &ScheduleDialog::scheduled, this, [this](QDate date, const QString& note) {
        if (!busy_[scheduling])
            run(scheduling, actions_.schedule(order_, note, date));
    });
    dialog_ = dialog;
    dialog->open();
}

// Needs no busy mark, as no action task is run from here.
void OrderTile::openVatReceipt() { showVatReceiptDialog(this, container_, order_); }

} // namespace ravelin::orders
