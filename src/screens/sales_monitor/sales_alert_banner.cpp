#include "screens/sales_monitor/sales_alert_banner.h"

#include "providers/sales/sales_monitor_providers.h"
#include "state/provider_container.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::ui {

SalesAlertBanner::SalesAlertBanner(state::ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesAlertBanner"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(8, 4, 8, 4);
    watch_ = container.listen(
        salesAlertBannerProvider, [this](const auto&, const QStringList& lines) { showLines(lines); }, true, this);
}

void SalesAlertBanner::showLines(const QStringList& lines)
{
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& line : lines) {
        auto* label = new QLabel(line, this);
        label->setTextFormat(Qt::PlainText);
        layout_->addWidget(label);
    }
    setVisible(!lines.isEmpty());
}

} // namespace ravelin::ui
