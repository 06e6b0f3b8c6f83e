/*
 * Shows one supplier's reorder cart in a bottom sheet and turns it into a draft purchase order.
 * The cart itself lives in reorderCartProvider; the sheet holds just widgets and a busy flag, and
 * redraw() brings them in line whenever the cart or the suppliers change. Creating the order is a
 * coroutine: it saves through supplierOrdersProvider, then clears the supplier's cart, closes the
 * sheet and offers a link to the new order. A failed save leaves the cart and the sheet in place.
 */
#include "screens/purchasing/reorder_cart_sheet.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/device_providers.h"
#include "providers/purchasing/reorder_cart_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/purchasing/cart_line_row.h"
#include "services/online_store/shopify_exception.h"
#include "utils/money_text.h"
#include "utils/purchasing/reorder_cart_summary.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

constexpr int kIconSize = 18;
const QColor kRed(0xD3, 0x2F, 0x2F);

// The list is returned by value, so a caller's copy stays the same if the cart changes afterwards.
QList<SupplierOrderLine> linesOf(state::ProviderContainer& container, const QString& supplierId)
{
    return container.notifier(reorderCartProvider).state().value(supplierId);
}

// Whether the rows stand for the lines, one to one in order, so they can show the
// lines' new values in place.
bool sameRows(const QList<CartLineRow*>& rows, const QList<SupplierOrderLine>& lines)
{
    if (rows.size() != lines.size())
        return false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Only identity and title are compared, so a line that differs in other values still
        // counts as the same row and is updated in place. A swapped pair or a changed title forces
        // a rebuild.
        if (rows[i]->variantId() != lines[i].shopifyVariantId || rows[i]->titleText() != cartLineTitle(lines[i]))
            return false;
    }
    return true;
}

} // namespace

ReorderCartSheet::ReorderCartSheet(state::ProviderContainer& container, QString supplierId, QWidget* parent)
    : PurchaseSheet(kOpenShare, kLeastShare, kMostShare, parent), container_(container), supplierId_(std::move(supplierId))
{
    setObjectName(QStringLiteral("reorderCartSheet"));
    setStyleSheet(QStringLiteral("QDialog#reorderCartSheet { border-top-left-radius: 16px; "
                                 "border-top-right-radius: 16px; }"));
    QVBoxLayout* column = this->column();

    auto* header = new QHBoxLayout;
    title_ = ui::boldPlainLabel(QString(), this);
    title_->setObjectName(QStringLiteral("cartTitle"));
    header->addWidget(title_, 1);
    clearAll_ = new QPushButton(QStringLiteral("Clear all"), this);
    // Push buttons in a QDialog are auto-default, so Enter could press one of them; turning this
    // off here and on the buttons below keeps Enter from clearing, closing or ordering.
    clearAll_->setAutoDefault(false);
    clearAll_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(kRed.name()));
    connect(clearAll_, &QPushButton::clicked, this,
        [this] { container_.notifier(reorderCartProvider).clearSupplier(supplierId_); });
    header->addWidget(clearAll_);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    lines_ = new QVBoxLayout(body);
    lines_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    empty_ = ui::plainLabel(QStringLiteral("Cart is empty"), this);
    empty_->setObjectName(QStringLiteral("cartEmpty"));
    QPalette grey = empty_->palette();
    grey.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    empty_->setPalette(grey);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_);

    failure_ = ui::plainLabel(QString(), this);
    failure_->setObjectName(QStringLiteral("cartFailure"));
    failure_->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(kRed.name()));
    failure_->hide();
    column->addWidget(failure_);
    auto* footer = new QHBoxLayout;
    auto* sums = new QVBoxLayout;
    count_ = ui::plainLabel(QString(), this);
    count_->setObjectName(QStringLiteral("cartCount"));
    sums->addWidget(count_);
    total_ = ui::boldPlainLabel(QString(), this);
    total_->setObjectName(QStringLiteral("cartTotal"));
    sums->addWidget(total_);
    footer->addLayout(sums, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    create_ = new QPushButton(QStringLiteral("Create Draft Order"), this);
    create_->setObjectName(QStringLiteral("createCartOrder"));
    create_->setAutoDefault(false);
    // A slot can't await, so the coroutine is started detached and may outlive the sheet;
    // createDraftOrder() is written for that.
    connect(create_, &QPushButton::clicked, this,
        [this] { platform::startDetached(createDraftOrder(), QStringLiteral("reorder cart draft order")); });
    footer->addWidget(create_);
    column->addLayout(footer);

    ui::follow(this, container_, reorderCartProvider, [this](const ReorderCart&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, suppliersProvider, [this](const QList<Supplier>&) { redraw(); }, ui::Now::No);
    // Draws the first state, once the labels, buttons and line column that redraw() touches exist.
    redraw();
}

void ReorderCartSheet::redraw()
{
    // Stands as the name when the supplier is not in the list, for instance before it is there; a
    // later change of the suppliers redraws the title.
    QString name = QStringLiteral("Supplier");
    for (const Supplier& supplier : container_.read(suppliersProvider)) {
        if (supplier.id == supplierId_)
            name = supplier.name;
    }
    title_->setText(QStringLiteral("Reorder cart — ") + name);
    const QList<SupplierOrderLine> lines = linesOf(container_, supplierId_);
    // Keeping the row widgets when they still match spares them from being destroyed while in use.
    // An empty cart on the first draw also matches, as both lists are empty, so nothing is built.
    if (sameRows(rows_, lines)) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            rows_[i]->setLine(lines[i]);
    } else {
        // A row may be the one whose button changed the cart: it goes once that press is over.
        while (QLayoutItem* item = lines_->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                // Hiding and unparenting take the widget out of view at once, while deleteLater()
                // leaves the object alive until control returns to the event loop.
                widget->hide();
                widget->setParent(nullptr);
                widget->deleteLater();
            }
            delete item;
        }
        rows_.clear();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Dividers go between rows only: three rows make two dividers, and with the closing
            // stretch the layout holds six items, which the loop above takes out one by one.
            if (i > 0) {
                auto* line = new QFrame(lines_->parentWidget());
                line->setFrameShape(QFrame::HLine);
                line->setFrameShadow(QFrame::Plain);
                lines_->addWidget(line);
            }
            rows_.append(new CartLineRow(container_, supplierId_, lines[i], lines_->parentWidget()));
            lines_->addWidget(rows_.back());
        }
        lines_->addStretch(1);
    }
    empty_->setVisible(lines.isEmpty());
    clearAll_->setEnabled(!lines.isEmpty());
    count_->setText(productCountText(lines.size()));
    total_->setText(QStringLiteral("Total: ") + money::pounds(cartTotal(lines)));
    // Stays disabled while a save is running, even if the cart changes and causes a redraw in the
    // meantime.
    create_->setEnabled(!creating_ && !lines.isEmpty());
    create_->setIcon(ui::materialIcon(creating_ ? QStringLiteral("hourglass_top") : QStringLiteral("check"),
        palette().color(QPalette::ButtonText), kIconSize));
}

// Saves the cart as a draft order. Everything needed after the await is held in locals, because
// the sheet may be destroyed while the save is pending; members are touched then only through the
// guarded pointer.
QCoro::Task<> ReorderCartSheet::createDraftOrder()
{
    const QList<SupplierOrderLine> lines = linesOf(container_, supplierId_);
    // The flag is tested as well as the button's state, so a second call during a save returns
    // without making another order.
    if (lines.isEmpty() || creating_)
        co_return;
    creating_ = true;
    failure_->hide();
    redraw();
    // QPointer turns null when the sheet is destroyed, which is how the code after the await
    // learns of it.
    const QPointer<ReorderCartSheet> self(this);
    state::ProviderContainer& container = container_;
    const QString supplierId = supplierId_;
    const QPointer<QWidget> host = parentWidget();
    // Built before the await from the copied lines, so a later cart change doesn't alter what is
    // saved, and order.id is at hand for the route below.
    const SupplierOrder order = SupplierOrder::create(lines, supplierId, container.read(clockProvider)());
    try {
        co_await container.notifier(supplierOrdersProvider).save(order);
    } catch (...) {
        // The cart stays as it was, to try again.
        if (self) {
            // Cleared before redraw(), which would otherwise keep the button disabled and show the
            // hourglass.
            self->creating_ = false;
            self->failure_->setText(
                QStringLiteral("Could not create the draft order: ") + ravelin::failureText(std::current_exception()));
            self->failure_->show();
            self->redraw();
        }
        co_return;
    }
    // Done before the check on the sheet: once the order is saved the cart must be emptied even if
    // the sheet is gone, or the same lines could be ordered again.
    container.notifier(reorderCartProvider).clearSupplier(supplierId);
    if (!self)
        co_return;
    self->accept();
    // The message belongs to the parent because the sheet is closing; without a living parent it
    // is skipped, though the order stands.
    if (host) {
        const QString route = QStringLiteral("/suppliers/orders/") + order.id;
        // The action keeps a reference to the container and its own copy of the route, so it
        // doesn't need the sheet, but the container must outlive the message.
        ui::showStayingMessage(host, QStringLiteral("Draft order created"), QStringLiteral("View"),
            [&container, route] { container.notifier(tabManagerProvider).openOrFocus(route); });
    }
}

} // namespace ravelin::purchasing
