#include "screens/purchasing/supplier_purchase_orders_tab.h"

#include "design/widgets/material_icon.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/purchasing/order_summary_tile.h"
#include "utils/purchasing/order_summary.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::purchasing {

SupplierPurchaseOrdersTab::SupplierPurchaseOrdersTab(
    state::ProviderContainer& container, QString supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(std::move(supplierId))
{
    setObjectName(QStringLiteral("supplierPurchaseOrdersTab"));
    auto* column = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    QLabel* title = ui::boldPlainLabel(QStringLiteral("Purchase Orders"), this);
    QFont small = title->font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.9);
    title->setFont(small);
    head->addWidget(title, 1);
    newOrder_ = new QPushButton(
        ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 18), QStringLiteral("New PO"), this);
    newOrder_->setObjectName(QStringLiteral("newPurchaseOrder"));
    connect(newOrder_, &QPushButton::clicked, this, [this] {
        container_.notifier(tabManagerProvider)
            .openOrFocus(QStringLiteral("/suppliers/") + supplierId_ + QStringLiteral("/orders/new"));
    });
    head->addWidget(newOrder_);
    column->addLayout(head);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    empty_ = ui::plainLabel(
        QStringLiteral("No purchase orders for this supplier yet.\nTap \"New PO\" to record one."), this);
    empty_->setObjectName(QStringLiteral("ordersEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    QPalette grey = empty_->palette();
    grey.setColor(QPalette::WindowText, palette().color(QPalette::Mid).darker(130));
    empty_->setPalette(grey);
    column->addWidget(empty_, 1);

    list_ = new QScrollArea(this);
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(list_);
    orders_ = new QVBoxLayout(body);
    orders_->setContentsMargins(0, 0, 0, 0);
    list_->setWidget(body);
    column->addWidget(list_, 1);

    ui::follow(this, container_, supplierOrdersProvider, [this](const auto&) { refresh(); }, ui::Now::No);
    refresh();
}

void SupplierPurchaseOrdersTab::refresh()
{
    const QList<SupplierOrder> orders = supplierOrdersNewestFirst(container_.read(supplierOrdersProvider), supplierId_);
    while (QLayoutItem* item = orders_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    tiles_.clear();
    for (const SupplierOrder& order : orders) {
        tiles_.append(new OrderSummaryTile(container_, order, orders_->parentWidget()));
        orders_->addWidget(tiles_.back());
    }
    orders_->addStretch(1);
    empty_->setVisible(orders.isEmpty());
    list_->setVisible(!orders.isEmpty());
}

} // namespace ravelin::purchasing
