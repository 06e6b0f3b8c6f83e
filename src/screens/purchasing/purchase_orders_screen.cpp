/*
 * Shows the store's purchase orders as clickable cards under a row of status chips. The
 * constructor builds the fixed parts once: the header, the chips, and a stack with pages for no
 * orders, none of the chosen status, and the card list. What changes later goes through rebuild(),
 * which reads orders and suppliers afresh from the container, sets the chips and picks the page.
 * It runs at the end of construction, on a change of either provider, and from setFilter().
 * Opening a card or starting an order hands a route to the tab manager.
 */
#include "screens/purchasing/purchase_orders_screen.h"

#include "design/widgets/material_icon.h"
#include "models/stored_fields.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/purchasing/help/purchase_orders_help.h"
#include "screens/purchasing/order_status_pill.h"
#include "utils/purchasing/purchase_order_cards.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

// A card the whole of which opens its order.
class PurchaseOrderCardFrame : public QFrame {
public:
    // The callback is kept for the card's whole life and runs from the release handler, so what it
    // captures must last as long as the card.
    PurchaseOrderCardFrame(std::function<void()> open, QWidget* parent) : QFrame(parent), open_(std::move(open))
    {
        setObjectName(QStringLiteral("purchaseOrderCard"));
        setCursor(Qt::PointingHandCursor);
        // The selector names the object because QLabel is itself a QFrame: a bare QFrame rule
        // would border the labels inside the card too.
        setStyleSheet(QStringLiteral("QFrame#purchaseOrderCard { border: 1px solid palette(mid); border-radius: 6px; }"));
    }

protected:
    // Accepting the press makes this frame the mouse grabber, so the matching release comes here;
    // QWidget's own handler would ignore it and pass it to the parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the card does nothing, so a press can be called off by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            open_();
    }

private:
    std::function<void()> open_;
};

QLabel* ordersGreyLabel(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    QPalette palette = label->palette();
    // The grey is taken from the parent's palette once, when the label is made: Mid with its HSV
    // value divided by 1.3, so 160 becomes about 123.
    palette.setColor(QPalette::WindowText, parent->palette().color(QPalette::Mid).darker(130));
    label->setPalette(palette);
    return label;
}

} // namespace

PurchaseOrdersScreen::PurchaseOrdersScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("purchaseOrdersScreen"));
    auto* column = new QVBoxLayout(this);
    auto* header = new ui::PageHeader(QStringLiteral("Purchase Orders"), ui::PageHeader::Back::None, this);
    auto* newOrder = new QPushButton(
        ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 18), QStringLiteral("New PO"), header);
    newOrder->setObjectName(QStringLiteral("newPurchaseOrder"));
    connect(newOrder, &QPushButton::clicked, this,
        [this] { container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/orders/new")); });
    header->addBarWidget(newOrder);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showPurchaseOrdersHelp(this); });
    column->addWidget(header);

    auto* chipsArea = new QScrollArea(this);
    chipsArea->setFrameShape(QFrame::NoFrame);
    chipsArea->setWidgetResizable(true);
    chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chipsRow = new QWidget(chipsArea);
    auto* chips = new QHBoxLayout(chipsRow);
    // rebuild() reads chip 0 as no filter and chip i as enum value i - 1, so this list must keep
    // nullopt first and then the enum's own order.
    const QList<std::optional<SupplierOrderStatus>> choices{std::nullopt, SupplierOrderStatus::draft, SupplierOrderStatus::sent,
        SupplierOrderStatus::received, SupplierOrderStatus::partial};
    for (const std::optional<SupplierOrderStatus>& choice : choices) {
        auto* chip = new QPushButton(choice ? supplierOrderStatusLabel(*choice) : QStringLiteral("All"), chipsRow);
        chip->setObjectName(QStringLiteral("statusChip"));
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, choice] { setFilter(choice); });
        chips->addWidget(chip);
        chips_.append(chip);
    }
    chips->addStretch(1);
    chipsArea->setWidget(chipsRow);
    // Measured once the chips are in the row, because the size hint depends on them.
    chipsArea->setFixedHeight(chipsRow->sizeHint().height() + 4);
    column->addWidget(chipsArea);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    stack_ = new QStackedWidget(this);
    empty_ = new QWidget(stack_);
    empty_->setObjectName(QStringLiteral("purchaseOrdersEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* icon = new QLabel(empty_);
    icon->setPixmap(ui::materialIcon(QStringLiteral("list_alt"), palette().color(QPalette::Mid), 64).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(icon);
    QLabel* title = ui::boldPlainLabel(QStringLiteral("No purchase orders yet"), empty_);
    title->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(title);
    QLabel* hint = ordersGreyLabel(QStringLiteral("Tap \"New PO\" to record an order you have placed with a supplier."), empty_);
    hint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(1);
    stack_->addWidget(empty_);
    noneOfStatus_ = ordersGreyLabel(QString(), stack_);
    noneOfStatus_->setObjectName(QStringLiteral("noOrdersOfStatus"));
    noneOfStatus_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(noneOfStatus_);
    auto* list = new QScrollArea(stack_);
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(list);
    cards_ = new QVBoxLayout(body);
    cards_->setSpacing(6);
    list->setWidget(body);
    stack_->addWidget(list);
    column->addWidget(stack_, 1);

    ui::follow(this, container_, supplierOrdersProvider, [this](const auto&) { rebuild(); }, ui::Now::No);
    ui::follow(this, container_, suppliersProvider, [this](const auto&) { rebuild(); }, ui::Now::No);
    // The first fill comes last because rebuild() uses the chips, the stack pages and the card
    // column made above.
    rebuild();
}

void PurchaseOrdersScreen::setFilter(std::optional<SupplierOrderStatus> filter)
{
    filter_ = filter;
    rebuild();
}

void PurchaseOrdersScreen::rebuild()
{
    // A click has already toggled its checkable chip, so the marks are set again from filter_.
    // Clicking the chosen chip twice therefore leaves it checked. A filter with enum value 1
    // checks chip 2.
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(i == 0 ? !filter_ : filter_ && int(*filter_) == i - 1);
    const QList<SupplierOrder>& orders = container_.read(supplierOrdersProvider);
    // The old cards go before the early returns below. The closing stretch has no widget, and
    // deleting null does nothing.
    while (QLayoutItem* item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (orders.isEmpty()) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    const QList<PurchaseOrderCard> cards = purchaseOrderCards(orders, container_.read(suppliersProvider), filter_);
    if (cards.isEmpty()) {
        // Reading *filter_ needs a filter to be set: this branch counts on purchaseOrderCards
        // giving at least one card for a non-empty list when there is none.
        noneOfStatus_->setText(QStringLiteral("No ") + stored::enumName(*filter_, kSupplierOrderStatusNames) + QStringLiteral(" orders."));
        stack_->setCurrentWidget(noneOfStatus_);
        return;
    }
    QWidget* body = cards_->parentWidget();
    for (const PurchaseOrderCard& card : cards) {
        // The id is copied into the closure because the list of cards ends with this call while
        // the frame lives on.
        auto* frame = new PurchaseOrderCardFrame(
            [this, id = card.orderId] { container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/orders/") + id); },
            body);
        auto* row = new QHBoxLayout(frame);
        auto* left = new QVBoxLayout;
        left->addWidget(ui::boldPlainLabel(card.supplierName, frame));
        left->addWidget(ordersGreyLabel(card.dateLine, frame));
        if (!card.notes.isEmpty()) {
            // Notes are cut to 480 pixels in the frame's font; the tooltip keeps the full text.
            QLabel* notes = ordersGreyLabel(frame->fontMetrics().elidedText(card.notes, Qt::ElideRight, 480), frame);
            notes->setToolTip(card.notes);
            left->addWidget(notes);
        }
        row->addLayout(left, 1);
        QLabel* total = ui::boldPlainLabel(card.total, frame);
        total->setObjectName(QStringLiteral("purchaseOrderTotal"));
        row->addWidget(total);
        row->addWidget(orderStatusPill(card.status, frame));
        cards_->addWidget(frame);
    }
    cards_->addStretch(1);
    // Index 2 is the scrolling list, added after empty_ and noneOfStatus_; a page inserted before
    // it would shift this number.
    stack_->setCurrentWidget(stack_->widget(2));
}

} // namespace ravelin::purchasing
