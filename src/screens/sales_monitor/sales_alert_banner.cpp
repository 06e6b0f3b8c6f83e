#include "screens/sales_monitor/sales_alert_banner.h"

#include "platform/detached_task.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/sales/sales_logic.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/sales/sales_settings.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/sales_monitor/alert_texts.h"
#include "screens/sales_monitor/sales_alert_actions.h"
#include "screens/sales_monitor/sales_alert_widgets.h"
#include "screens/sales_monitor/stock_correction_dialog.h"
#include "state/provider_container.h"
#include "widgets/toolbar_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin {

namespace sales {

AlertRow::AlertRow(state::ProviderContainer& container, const SaleAlert& alert, bool hide5cl, bool barSet, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("alertRow"));
    const QList<SaleAlertItem> visible = alert.visibleItems(hide5cl);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    const QString full = alertRowText(alert.orderName, visible);
    text_->setToolTip(full);
    text_->setText(fontMetrics().elidedText(full, Qt::ElideRight, 420));
    row->addWidget(text_, 1);
    row->addWidget(new SalesChannelBadge(alert.isOnline, this));
    const std::optional<qsizetype> worst = worstItem(visible);
    std::function<void()> correct;
    if (worst) {
        const SaleAlertItem item = visible[*worst];
        correct = [&container, this, id = alert.id, item] {
            platform::startDetached(showStockCorrectionDialog(container, window(), id, item), QStringLiteral("sales-alert-row"));
        };
    }
    chip_ = new SalesStockChip(worstStock(visible), correct, this);
    row->addWidget(chip_);
    if (barSet) {
        move_ = ui::toolbarButton(QStringLiteral("local_bar"), QStringLiteral("Move to Brindle's Bar"), this, 18);
        connect(move_, &QToolButton::clicked, this, [&container, this, alert] {
            platform::startDetached(moveSaleToBar(container, window(), alert), QStringLiteral("sales-alert-row"));
        });
        row->addWidget(move_);
    }
    dismiss_ = ui::toolbarButton(QStringLiteral("close"), QStringLiteral("Dismiss"), this, 18);
    connect(dismiss_, &QToolButton::clicked, this,
        [&container, id = alert.id] { container.notifier(salesMonitorProvider).dismissAlert(id); });
    row->addWidget(dismiss_);
}

} // namespace sales

namespace ui {

SalesAlertBanner::SalesAlertBanner(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("salesAlertBanner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* bell = new sales::TapLabel(QString(QChar(0x1F514)), [this] { openMonitor(); }, header);
    headerRow->addWidget(bell);
    count_ = new sales::TapLabel(QString(), [this] { openMonitor(); }, header);
    count_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    headerRow->addWidget(count_, 1);
    dismissAll_ = new QPushButton(QStringLiteral("Dismiss all"), header);
    dismissAll_->setFlat(true);
    connect(dismissAll_, &QPushButton::clicked, this, [this] { container_.notifier(salesMonitorProvider).dismissAll(); });
    headerRow->addWidget(dismissAll_);
    collapse_ = toolbarButton(QStringLiteral("expand_less"), QStringLiteral("Collapse"), header, 18);
    connect(collapse_, &QToolButton::clicked, this, [this] {
        expanded_ = !expanded_;
        rebuild();
    });
    headerRow->addWidget(collapse_);
    column->addWidget(header);
    list_ = new QWidget(this);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list_);

    const auto redraw = [this](const auto&, const auto&) { rebuild(); };
    watches_.push_back(container_.listen(salesMonitorProvider, redraw, false, this));
    watches_.push_back(container_.listen(salesMonitorEnabledProvider, redraw, false, this));
    watches_.push_back(container_.listen(salesMonitorHide5clProvider, redraw, false, this));
    watches_.push_back(container_.listen(barLocationIdProvider, redraw, false, this));
    watches_.push_back(container_.listen(
        unreadAlertCountProvider,
        [this](const std::optional<int>&, const int& count) {
            if (count > lastUnread_ && !expanded_) {
                expanded_ = true;
                rebuild();
            }
            lastUnread_ = count;
        },
        true, this));
    rebuild();
}

void SalesAlertBanner::openMonitor() { container_.notifier(tabManagerProvider).openOrFocus(kSalesMonitorPath); }

void SalesAlertBanner::rebuild()
{
    const bool enabled = container_.read(salesMonitorEnabledProvider);
    const bool hide5cl = container_.read(salesMonitorHide5clProvider);
    const std::optional<QString> bar = container_.read(barLocationIdProvider);
    QList<SaleAlert> shown;
    if (enabled) {
        for (const SaleAlert& alert : container_.read(salesMonitorProvider).unread()) {
            if (alert.isOnline && !alert.visibleItems(hide5cl).isEmpty())
                shown.append(alert);
        }
    }
    for (sales::AlertRow* row : rows_)
        row->deleteLater();
    rows_.clear();
    if (more_) {
        more_->deleteLater();
        more_ = nullptr;
    }
    setVisible(!shown.isEmpty());
    if (shown.isEmpty())
        return;
    count_->setText(sales::newSalesText(int(shown.size())));
    collapse_->setToolTip(expanded_ ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
    list_->setVisible(expanded_);
    if (!expanded_)
        return;
    const bool barSet = bar && !bar->isEmpty();
    for (qsizetype i = 0; i < std::min<qsizetype>(shown.size(), 5); ++i) {
        auto* row = new sales::AlertRow(container_, shown[i], hide5cl, barSet, list_);
        rows_.push_back(row);
        listLayout_->addWidget(row);
    }
    if (shown.size() > 5) {
        more_ = new sales::TapLabel(sales::moreAlertsText(int(shown.size() - 5)), [this] { openMonitor(); }, list_);
        more_->setStyleSheet(QStringLiteral("font-style: italic;"));
        listLayout_->addWidget(more_);
    }
}

} // namespace ui

} // namespace ravelin
