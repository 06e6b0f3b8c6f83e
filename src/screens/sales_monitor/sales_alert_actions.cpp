/*
 * Runs the two actions staff can start from a sale alert: moving its lines to the bar and showing
 * its VAT receipt. Both are coroutines that hold their own copy of the alert and a QPointer to the
 * opener, because either may change or go while a dialog or a request is waited for. The move asks
 * which lines to take, has the monitor transfer them, and makes the second offer, to stop
 * tracking, only when the transfer hands back shop levels at zero.
 */
#include "screens/sales_monitor/sales_alert_actions.h"

#include "providers/kernel_settings.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/sales/sales_monitor_providers.h"
#include "screens/orders/vat_receipt_dialog.h"
#include "screens/sales_monitor/alert_texts.h"
#include "services/orders/shopify_orders_api.h"
#include "state/provider_container.h"
#include "utils/sales/shown_error.h"
#include "widgets/await_dialog.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::sales {

namespace {

// A destroyed opener makes the pointer null and a closed one is hidden, so both count as no longer
// shown.
bool stillShown(const QPointer<QWidget>& opener) { return opener && opener->isVisible(); }

void showActionFailure(const QPointer<QWidget>& opener, const std::exception_ptr& failure)
{
    if (stillShown(opener))
        ui::showTransientMessage(opener, shownError(failure), ui::MessageTone::Error);
}

} // namespace

// Keeps the alert's order. tickedVariants() reads each offered line's variantId without a check
// and relies on this filter, so a dialog must be given only lines that passed it.
QList<SaleAlertItem> movableItems(const SaleAlert& alert)
{
    QList<SaleAlertItem> items;
    for (const SaleAlertItem& item : alert.items) {
        if (item.variantId)
            items.append(item);
    }
    return items;
}

MoveToBarDialog::MoveToBarDialog(const QList<SaleAlertItem>& offered, QWidget* parent) : QDialog(parent), offered_(offered)
{
    setObjectName(QStringLiteral("moveToBar"));
    setWindowTitle(QStringLiteral("Move to Brindle's Bar"));
    setFixedWidth(380);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Move to Brindle's Bar"), this));
    QLabel* hint = ui::plainLabel(
        QStringLiteral("Tick items to reclassify as bar sales. Untick any that are genuine shop sales."), this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    for (const SaleAlertItem& item : offered_) {
        // Two lines of text, the title and under it the quantity, such as "×2".
        auto* box = new QCheckBox(item.displayTitle() + u'\n' + QStringLiteral("\u00d7") + QString::number(item.quantity), this);
        box->setChecked(true);
        // Connected only after the box is ticked: the toggle would otherwise call showTicked()
        // while confirm_ is still null.
        connect(box, &QCheckBox::toggled, this, [this] { showTicked(); });
        boxes_.append(box);
        column->addWidget(box);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    confirm_ = new QPushButton(this);
    confirm_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    // Gives the confirm button its first text, as nothing has been toggled yet.
    showTicked();
}

// boxes_ and offered_ were filled in the same order, so an index means the same line in both. The
// result is a set of variants, so two ticked lines of one variant give one entry.
QSet<QString> MoveToBarDialog::tickedVariants() const
{
    QSet<QString> ticked;
    for (qsizetype i = 0; i < boxes_.size(); ++i) {
        if (boxes_[i]->isChecked())
            ticked.insert(*offered_[i].variantId);
    }
    return ticked;
}

// With three lines offered, three ticks read "Move All", two "Move 2 Items" and one "Move 1 Item";
// with none the button is disabled, so an empty choice cannot be confirmed.
void MoveToBarDialog::showTicked()
{
    const int ticked = int(std::count_if(boxes_.cbegin(), boxes_.cend(), [](const QCheckBox* b) { return b->isChecked(); }));
    confirm_->setText(moveButtonText(ticked, int(offered_.size())));
    confirm_->setEnabled(ticked > 0);
}

RemoveTrackingDialog::RemoveTrackingDialog(const QList<ZeroStockShopLevel>& levels, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("removeShopTracking"));
    setWindowTitle(QStringLiteral("Remove shop tracking?"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Remove shop tracking?"), this));
    // One level has its own wording; three give "3 products were already tracked at the shop".
    // moveSaleToBar() opens this dialog only with at least one level.
    const QString text = levels.size() == 1
        ? QStringLiteral("This product was already tracked at the shop. Remove it from shop inventory tracking?")
        : QStringLiteral("%1 products were already tracked at the shop. Remove their shop inventory tracking?").arg(levels.size());
    QLabel* question = ui::plainLabel(text, this);
    question->setWordWrap(true);
    column->addWidget(question);
    for (const ZeroStockShopLevel& level : levels)
        column->addWidget(ui::plainLabel(QStringLiteral("\u2022 ") + level.displayTitle, this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    keep_ = new QPushButton(QStringLiteral("Keep"), this);
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    buttons->addWidget(keep_);
    buttons->addWidget(remove_);
    column->addLayout(buttons);
    // Escape rejects a dialog too, so leaving it that way counts as "Keep".
    connect(keep_, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove_, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<> moveSaleToBar(state::ProviderContainer& container, QWidget* openedBy, SaleAlert alert)
{
    const QPointer<QWidget> opener(openedBy);
    const QList<SaleAlertItem> offered = movableItems(alert);
    if (offered.isEmpty())
        co_return;
    auto* dialog = new MoveToBarDialog(offered, opener);
    QSet<QString> chosen;
    // The ticks are taken as the dialog is accepted, so the dialog itself is not read after the
    // wait. Capturing chosen by reference works because it lives in the coroutine's frame, which
    // stays in place while suspended.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &chosen] { chosen = dialog->tickedVariants(); });
    const int answer = co_await ui::awaitDialog(dialog);
    // Nothing has been changed up to here, so a cancelled dialog or an opener that has gone simply
    // ends the action.
    if (answer != QDialog::Accepted || chosen.isEmpty() || !stillShown(opener))
        co_return;
    QList<ZeroStockShopLevel> zeroLevels;
    try {
        // Fetched inside the try and again for the second step, so a failure to get the monitor is
        // reported like a failed move and no reference is held while a dialog is open.
        SalesMonitorNotifier& monitor = container.notifier(salesMonitorProvider);
        zeroLevels = co_await monitor.transferSaleToBar(alert.id, chosen);
    } catch (...) {
        showActionFailure(opener, std::current_exception());
        co_return;
    }
    // The move is done by now; leaving here only skips the offer to stop tracking.
    if (zeroLevels.isEmpty() || !stillShown(opener))
        co_return;
    auto* prompt = new RemoveTrackingDialog(zeroLevels, opener);
    const int removal = co_await ui::awaitDialog(prompt);
    if (removal != QDialog::Accepted || !stillShown(opener))
        co_return;
    try {
        SalesMonitorNotifier& monitor = container.notifier(salesMonitorProvider);
        co_await monitor.deactivateShopLevels(zeroLevels);
    } catch (...) {
        // A failure here concerns only the tracking; nothing in this function takes the move back.
        showActionFailure(opener, std::current_exception());
    }
}

QCoro::Task<> showAlertVatReceipt(state::ProviderContainer& container, QWidget* openedBy, SaleAlert alert)
{
    const QPointer<QWidget> opener(openedBy);
    // Trimmed, so a number made only of spaces counts as not set.
    if (container.notifier(vatNumberProvider).ensureLoaded().trimmed().isEmpty()) {
        ui::showTransientMessage(opener, QStringLiteral("Please set your VAT number in Settings \u2192 Business Details first."),
            ui::MessageTone::Normal, 4000);
        co_return;
    }
    const std::shared_ptr<ShopifyOrdersApi> orders = container.read(shopifyOrdersApiProvider);
    if (!orders) {
        ui::showTransientMessage(opener, QStringLiteral("Not connected to Shopify."), ui::MessageTone::Normal, 4000);
        co_return;
    }
    auto* progress = new QDialog(opener);
    progress->setObjectName(QStringLiteral("vatReceiptLoading"));
    progress->setModal(true);
    progress->setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* ring = new QVBoxLayout(progress);
    ring->addWidget(new ui::ProgressRing(32, progress->palette().color(QPalette::Highlight), progress), 0, Qt::AlignCenter);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->show();
    // The progress dialog deletes itself when closed, which Escape can do before the order
    // arrives, and it goes with its opener as its child. The pointer tells whether there is still
    // something to close.
    const QPointer<QDialog> loading(progress);
    QList<ShopifyOrder> found;
    std::exception_ptr failure;
    try {
        // Takes what follows the last slash of the order's id: one ending in "/1001" searches for
        // "id:1001", and one without a slash is used whole.
        const std::optional<QString> search = QStringLiteral("id:") + alert.orderId.section(u'/', -1);
        found = co_await orders->getOrders(1, search);
    } catch (...) {
        // Kept for later and not shown at once, so that the progress dialog is closed first
        // whichever way the request ends.
        failure = std::current_exception();
    }
    if (loading)
        loading->close();
    // The opener may have been destroyed during the request, and each outcome below needs it to
    // show its message or the receipt over.
    if (!opener)
        co_return;
    // Tested before the empty list, because a failed request leaves the list empty as well and its
    // reason would be lost.
    if (failure) {
        ui::showTransientMessage(opener, QStringLiteral("Could not load order: ") + shownError(failure), ui::MessageTone::Error);
        co_return;
    }
    if (found.isEmpty()) {
        ui::showTransientMessage(opener, QStringLiteral("Could not load order %1.").arg(alert.orderName));
        co_return;
    }
    orders::showVatReceiptDialog(opener, container, found.first());
}

} // namespace ravelin::sales
