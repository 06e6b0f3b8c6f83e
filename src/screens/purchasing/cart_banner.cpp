#include "screens/purchasing/cart_banner.h"

#include "design/widgets/material_icon.h"
#include "providers/purchasing/reorder_cart_provider.h"
#include "screens/purchasing/reorder_cart_sheet.h"
#include "utils/purchasing/reorder_cart_summary.h"
#include "widgets/plain_label.h"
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
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlphaF(0.16);
    setStyleSheet(QStringLiteral("QFrame#cartBanner { background: %1; border-radius: 8px; }")
                      .arg(fill.name(QColor::HexArgb)));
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
    link_ = ui::plainLabel(QStringLiteral("View & create order"), this);
    link_->setObjectName(QStringLiteral("cartLink"));
    QFont underlined = link_->font();
    underlined.setUnderline(true);
    link_->setFont(underlined);
    row->addWidget(link_);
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
    summary_->setText(cartBannerText(lines));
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
