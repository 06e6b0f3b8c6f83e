#include "screens/purchasing/reorder_cart_sheet.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/device_providers.h"
#include "providers/purchasing/reorder_cart_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "services/online_store/shopify_exception.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/clamped_label.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::purchasing {

namespace {

constexpr int kIconSize = 18;
constexpr int kMostQuantity = 99;
const QColor kRed(0xD3, 0x2F, 0x2F);

QString poundsText(double pounds) { return money::total(pence::fromPounds(pounds)); }

QString priceLine(const SupplierOrderLine& line)
{
    const QString subtotal = QStringLiteral("subtotal ") + poundsText(line.casesOrdered * line.unitPrice);
    if (line.packSize == 1)
        return poundsText(line.unitPrice) + QStringLiteral("/btl · ") + subtotal;
    return poundsText(line.unitPrice) + QStringLiteral("/cs · ") + QString::number(line.packSize)
        + QStringLiteral(" btl/cs · ") + subtotal;
}

QList<SupplierOrderLine> linesOf(state::ProviderContainer& container, const QString& supplierId)
{
    return container.notifier(reorderCartProvider).state().value(supplierId);
}

} // namespace

double cartTotal(const QList<SupplierOrderLine>& lines)
{
    double total = 0;
    for (const SupplierOrderLine& line : lines)
        total += line.casesOrdered * line.unitPrice;
    return total;
}

CartLineRow::CartLineRow(
    state::ProviderContainer& container, QString supplierId, const SupplierOrderLine& line, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cartLineRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString name
        = line.variantTitle ? line.productName + QStringLiteral(" — ") + *line.variantTitle : line.productName;
    texts->addWidget(new ui::ClampedLabel(name, 2, this));
    price_ = ui::plainLabel(priceLine(line), this);
    price_->setObjectName(QStringLiteral("cartLinePrice"));
    texts->addWidget(price_);
    row->addLayout(texts, 1);
    quantity_ = new QSpinBox(this);
    quantity_->setRange(1, kMostQuantity);
    quantity_->setValue(std::clamp(line.casesOrdered, 1, kMostQuantity));
    const QString variantId = line.shopifyVariantId;
    connect(quantity_, &QSpinBox::valueChanged, this, [&container, supplierId, variantId](int value) {
        container.notifier(reorderCartProvider).updateQty(supplierId, variantId, value);
    });
    row->addWidget(quantity_);
    remove_ = new QToolButton(this);
    remove_->setIcon(ui::materialIcon(QStringLiteral("close"), palette().color(QPalette::ButtonText), kIconSize));
    remove_->setToolTip(QStringLiteral("Remove"));
    remove_->setAutoRaise(true);
    connect(remove_, &QToolButton::clicked, this, [&container, supplierId, variantId] {
        container.notifier(reorderCartProvider).remove(supplierId, variantId);
    });
    row->addWidget(remove_);
}

ReorderCartSheet::ReorderCartSheet(state::ProviderContainer& container, QString supplierId, QWidget* parent)
    : QDialog(parent), container_(container), supplierId_(std::move(supplierId))
{
    setObjectName(QStringLiteral("reorderCartSheet"));
    setModal(true);
    setWindowFlag(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QDialog#reorderCartSheet { border-top-left-radius: 16px; "
                                 "border-top-right-radius: 16px; }"));
    auto* column = new QVBoxLayout(this);
    handle_ = new QFrame(this);
    handle_->setObjectName(QStringLiteral("sheetHandle"));
    handle_->setFixedSize(48, 6);
    handle_->setStyleSheet(QStringLiteral("QFrame#sheetHandle { background: palette(mid); border-radius: 3px; }"));
    handle_->setCursor(Qt::SizeVerCursor);
    handle_->installEventFilter(this);
    column->addWidget(handle_, 0, Qt::AlignHCenter);

    auto* header = new QHBoxLayout;
    title_ = ui::boldPlainLabel(QString(), this);
    title_->setObjectName(QStringLiteral("cartTitle"));
    header->addWidget(title_, 1);
    clearAll_ = new QPushButton(QStringLiteral("Clear all"), this);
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
    connect(create_, &QPushButton::clicked, this,
        [this] { platform::startDetached(createDraftOrder(), QStringLiteral("reorder cart draft order")); });
    footer->addWidget(create_);
    column->addLayout(footer);

    ui::follow(this, container_, reorderCartProvider, [this](const ReorderCart&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, suppliersProvider, [this](const QList<Supplier>&) { redraw(); }, ui::Now::No);
    redraw();
    place();
}

QList<CartLineRow*> ReorderCartSheet::rows() const { return findChildren<CartLineRow*>(); }

void ReorderCartSheet::redraw()
{
    QString name = QStringLiteral("Supplier");
    for (const Supplier& supplier : container_.read(suppliersProvider)) {
        if (supplier.id == supplierId_)
            name = supplier.name;
    }
    title_->setText(QStringLiteral("Reorder cart — ") + name);
    const QList<SupplierOrderLine> lines = linesOf(container_, supplierId_);
    while (QLayoutItem* item = lines_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            auto* line = new QFrame(lines_->parentWidget());
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            lines_->addWidget(line);
        }
        lines_->addWidget(new CartLineRow(container_, supplierId_, lines[i], lines_->parentWidget()));
    }
    lines_->addStretch(1);
    empty_->setVisible(lines.isEmpty());
    clearAll_->setEnabled(!lines.isEmpty());
    count_->setText(QString::number(lines.size()) + (lines.size() == 1 ? QStringLiteral(" product") : QStringLiteral(" products")));
    total_->setText(QStringLiteral("Total: ") + poundsText(cartTotal(lines)));
    create_->setEnabled(!creating_ && !lines.isEmpty());
    create_->setIcon(ui::materialIcon(creating_ ? QStringLiteral("hourglass_top") : QStringLiteral("check"),
        palette().color(QPalette::ButtonText), kIconSize));
}

void ReorderCartSheet::setHeightShare(double share)
{
    share_ = std::clamp(share, kLeastShare, kMostShare);
    place();
}

void ReorderCartSheet::place()
{
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const int height = int(area.height() * share_);
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

bool ReorderCartSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != handle_)
        return QDialog::eventFilter(watched, event);
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragFrom_ = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
        return true;
    case QEvent::MouseMove:
        if (dragFrom_ >= 0 && window && window->height() > 0) {
            const int y = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
            setHeightShare(share_ + double(dragFrom_ - y) / window->height());
            dragFrom_ = y;
        }
        return true;
    case QEvent::MouseButtonRelease:
        dragFrom_ = -1;
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

QCoro::Task<> ReorderCartSheet::createDraftOrder()
{
    const QList<SupplierOrderLine> lines = linesOf(container_, supplierId_);
    if (lines.isEmpty() || creating_)
        co_return;
    creating_ = true;
    failure_->hide();
    redraw();
    const QPointer<ReorderCartSheet> self(this);
    state::ProviderContainer& container = container_;
    const QString supplierId = supplierId_;
    const QPointer<QWidget> host = parentWidget();
    const SupplierOrder order = SupplierOrder::create(lines, supplierId, container.read(clockProvider)());
    try {
        co_await container.notifier(supplierOrdersProvider).save(order);
    } catch (...) {
        // The cart stays as it was, to try again.
        if (self) {
            self->creating_ = false;
            self->failure_->setText(
                QStringLiteral("Could not create the draft order: ") + ravelin::failureText(std::current_exception()));
            self->failure_->show();
            self->redraw();
        }
        co_return;
    }
    container.notifier(reorderCartProvider).clearSupplier(supplierId);
    if (!self)
        co_return;
    self->accept();
    if (host) {
        const QString route = QStringLiteral("/suppliers/orders/") + order.id;
        ui::showStayingMessage(host, QStringLiteral("Draft order created"), QStringLiteral("View"),
            [&container, route] { container.notifier(tabManagerProvider).openOrFocus(route); });
    }
}

} // namespace ravelin::purchasing
