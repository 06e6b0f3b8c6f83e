#include "screens/purchasing/cart_banner.h"

#include "design/widgets/material_icon.h"
#include "providers/purchasing/reorder_cart_provider.h"
#include "screens/purchasing/reorder_cart_sheet.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace ravelin::purchasing {

CartBanner::CartBanner(state::ProviderContainer& container, QString supplierId, QWidget* parent)
    : QFrame(parent), container_(container), supplierId_(std::move(supplierId))
{
    setObjectName(QStringLiteral("cartBanner"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QFrame#cartBanner { background: palette(alternate-base); border-radius: 8px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto* icon = new QLabel(this);
    icon->setPixmap(
        ui::materialIcon(QStringLiteral("shopping_cart"), palette().color(QPalette::WindowText), 20).pixmap(20, 20));
    row->addWidget(icon);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("cartSummary"));
    summary_->setTextFormat(Qt::PlainText);
    row->addWidget(summary_, 1);
    auto* open = new QLabel(this);
    open->setPixmap(ui::materialIcon(QStringLiteral("chevron_right"), palette().color(QPalette::WindowText), 20)
                        .pixmap(20, 20));
    row->addWidget(open);
    ui::follow(this, container_, reorderCartProvider, [this](const ReorderCart&) { redraw(); }, ui::Now::No);
    redraw();
}

void CartBanner::redraw()
{
    const QList<SupplierOrderLine> lines = container_.notifier(reorderCartProvider).state().value(supplierId_);
    setVisible(!lines.isEmpty());
    summary_->setText(QStringLiteral("Reorder cart: ") + QString::number(lines.size())
        + (lines.size() == 1 ? QStringLiteral(" product") : QStringLiteral(" products")) + QStringLiteral(" · ")
        + money::total(pence::fromPounds(cartTotal(lines))));
}

ReorderCartSheet* CartBanner::openSheet()
{
    if (!sheet_) {
        sheet_ = new ReorderCartSheet(container_, supplierId_, this);
        sheet_->setAttribute(Qt::WA_DeleteOnClose);
    }
    sheet_->open();
    return sheet_;
}

void CartBanner::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CartBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openSheet();
    QFrame::mouseReleaseEvent(event);
}

} // namespace ravelin::purchasing
