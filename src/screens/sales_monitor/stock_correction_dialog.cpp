/*
 * Asks for the actual shop stock of one alert item and passes the figure to the sales monitor
 * notifier. Save and the Return key both start the same coroutine, save(), which checks the text,
 * locks the dialog, awaits the notifier's update, and then closes the dialog or shows the error
 * and unlocks it. showState() derives the buttons and the error line from saving_, the item's
 * variant id and the error text, so it has to run after a change to any of these.
 */
#include "screens/sales_monitor/stock_correction_dialog.h"

#include "platform/detached_task.h"
#include "providers/sales/sales_monitor_providers.h"
#include "state/provider_container.h"
#include "utils/sales/shown_error.h"
#include "utils/stock_figure.h"
#include "widgets/await_dialog.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::sales {

StockCorrectionDialog::StockCorrectionDialog(
    state::ProviderContainer& container, QString alertId, SaleAlertItem item, QWidget* parent)
    : QDialog(parent), container_(container), alertId_(std::move(alertId)), item_(std::move(item))
{
    setObjectName(QStringLiteral("stockCorrection"));
    setWindowTitle(QStringLiteral("Correct Stock Level"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Correct Stock Level"), this));
    column->addWidget(ui::plainLabel(item_.displayTitle(), this));
    QLabel* hint = ui::plainLabel(QStringLiteral("Enter the actual stock now at the shop floor."), this);
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    hint->setFont(small);
    hint->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    column->addWidget(hint);
    column->addWidget(ui::plainLabel(QStringLiteral("Stock at shop"), this));
    box_ = new QLineEdit(this);
    box_->setInputMethodHints(Qt::ImhDigitsOnly);
    // A negative stock is not prefilled: 0 appears as "0", while -1 leaves the box empty.
    if (item_.shopStock >= 0)
        box_->setText(QString::number(item_.shopStock));
    // The key press bypasses the button, so the handler asks for its enabled state itself. save_
    // is created further down, which is fine because the handler runs only on a later key press.
    connect(box_, &QLineEdit::returnPressed, this, [this] {
        if (save_->isEnabled())
            platform::startDetached(save(), QStringLiteral("stock correction"));
    });
    column->addWidget(box_);
    error_ = ui::plainLabel(QString(), this);
    error_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    column->addWidget(error_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    save_ = new ui::BusyButton(QStringLiteral("Save"), this);
    save_->setDefault(false);
    save_->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, [this] { platform::startDetached(save(), QStringLiteral("stock correction")); });
    buttons->addWidget(save_);
    column->addLayout(buttons);
    box_->setFocus();
    showState();
}

void StockCorrectionDialog::showState()
{
    cancel_->setEnabled(!saving_);
    save_->setBusy(saving_);
    // An item without a variant id cannot be addressed in the update, so its Save button stays
    // disabled.
    save_->setEnabled(!saving_ && item_.variantId.has_value());
    error_->setVisible(!error_->text().isEmpty());
}

QCoro::Task<> StockCorrectionDialog::save()
{
    // Repeats the button's conditions because save() is public and can be called without the
    // button.
    if (saving_ || !item_.variantId)
        co_return;
    const std::optional<qint64> figure = parseStockFigure(box_->text());
    if (!figure) {
        error_->setText(QStringLiteral("Enter a valid quantity (0 or more)"));
        showState();
        co_return;
    }
    // The dialog can be destroyed while the update is awaited; after the await, members may be
    // touched only if this pointer is still set.
    QPointer self(this);
    // Set before the first suspension, so a second click or Return during the update finds the
    // dialog already saving.
    saving_ = true;
    error_->clear();
    showState();
    SalesMonitorNotifier& monitor = container_.notifier(salesMonitorProvider);
    // These copies live in the coroutine's frame and outlast the dialog if it goes away during the
    // await.
    const QString alertId = alertId_;
    const QString variantId = *item_.variantId;
    try {
        co_await monitor.updateAlertItemStock(alertId, variantId, *figure);
    } catch (...) {
        if (!self)
            co_return;
        // On failure the typed figure stays in the box and the dialog is unlocked, so the user can
        // try again.
        saving_ = false;
        error_->setText(shownError(std::current_exception()));
        showState();
        co_return;
    }
    if (self)
        accept();
}

QCoro::Task<> showStockCorrectionDialog(
    state::ProviderContainer& container, QWidget* context, QString alertId, SaleAlertItem item)
{
    auto* dialog = new StockCorrectionDialog(container, std::move(alertId), std::move(item), context);
    co_await ui::awaitDialog(dialog);
}

} // namespace ravelin::sales
