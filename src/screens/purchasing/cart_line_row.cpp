#include "screens/purchasing/cart_line_row.h"

#include "design/widgets/material_icon.h"
#include "providers/purchasing/reorder_cart_provider.h"
#include "screens/purchasing/cases_control.h"
#include "state/provider_container.h"
#include "utils/purchasing/reorder_cart_summary.h"
#include "widgets/clamped_label.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

CartLineRow::CartLineRow(
    state::ProviderContainer& container, QString supplierId, const SupplierOrderLine& line, QWidget* parent)
    : QWidget(parent), variantId_(line.shopifyVariantId)
{
    setObjectName(QStringLiteral("cartLineRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new ui::ClampedLabel(cartLineTitle(line), 2, this);
    texts->addWidget(title_);
    price_ = ui::plainLabel(QString(), this);
    price_->setObjectName(QStringLiteral("cartLinePrice"));
    QPalette grey = price_->palette();
    grey.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    price_->setPalette(grey);
    texts->addWidget(price_);
    row->addLayout(texts, 1);
    const QString variantId = variantId_;
    quantity_ = new CasesControl(
        line.casesOrdered,
        [&container, supplierId, variantId](int quantity) {
            container.notifier(reorderCartProvider).updateQty(supplierId, variantId, quantity);
        },
        this);
    row->addWidget(quantity_);
    remove_ = new QToolButton(this);
    remove_->setIcon(ui::materialIcon(QStringLiteral("close"), palette().color(QPalette::ButtonText), 18));
    remove_->setToolTip(QStringLiteral("Remove"));
    remove_->setAutoRaise(true);
    connect(remove_, &QToolButton::clicked, this, [&container, supplierId, variantId] {
        container.notifier(reorderCartProvider).remove(supplierId, variantId);
    });
    row->addWidget(remove_);
    setLine(line);
}

void CartLineRow::setLine(const SupplierOrderLine& line)
{
    price_->setText(cartLineDetail(line));
    quantity_->setQuantity(line.casesOrdered);
}

QString CartLineRow::titleText() const { return title_->fullText(); }

} // namespace ravelin::purchasing
