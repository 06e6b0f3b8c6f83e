/*
 * Builds the card for one sale alert and wires its buttons, all in the constructor. Nothing here
 * updates a card afterwards, so a change in the alert, in hide5cl or in the bar location shows
 * only on a newly built card. Undo, dismiss and stock patches go to the sales monitor notifier,
 * while the correction dialog, the VAT receipt and the move start as detached tasks. The handlers
 * hold the container and the notifier by reference, so both must outlive the card, and they copy
 * the alert's data so as not to depend on the caller's object at click time.
 */
#include "screens/sales_monitor/alert_card.h"

#include "platform/detached_task.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/sales/sales_monitor_providers.h"
#include "screens/sales_monitor/alert_texts.h"
#include "screens/sales_monitor/product_stock_sheet.h"
#include "screens/sales_monitor/sales_alert_actions.h"
#include "screens/sales_monitor/sales_alert_widgets.h"
#include "screens/sales_monitor/stock_correction_dialog.h"
#include "state/provider_container.h"
#include "widgets/toolbar_button.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::sales {

AlertCard::AlertCard(state::ProviderContainer& container, const SaleAlert& alert, bool hide5cl, const QDateTime& now, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("alertCard"));
    setFrameShape(QFrame::StyledPanel);
    // The opacity effect fades the card with all its child widgets, which stay clickable. The
    // style sheet selects by the object name set above, so the background applies to this frame
    // and not to its children.
    if (alert.isDismissed) {
        auto* faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.45);
        setGraphicsEffect(faded);
        setStyleSheet(QStringLiteral("#alertCard { background: palette(window); }"));
    }
    SalesMonitorNotifier& monitor = container.notifier(salesMonitorProvider);
    auto* column = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* name = new QLabel(this);
    name->setTextFormat(Qt::PlainText);
    name->setText(fontMetrics().elidedText(alert.orderName, Qt::ElideRight, 220));
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(name, 1);
    ago_ = new QLabel(formatAgo(alert.createdAt.secsTo(now), now), this);
    header->addWidget(ago_);
    header->addWidget(new SalesChannelBadge(alert.isOnline, this));
    auto* total = new QLabel(QStringLiteral("\u00a3") + QString::number(alert.total, 'f', 2), this);
    total->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(total);
    const QString id = alert.id;
    // Only one of undo_ and dismiss_ is created. The other stays null, so users of the accessors
    // have to check.
    if (alert.isDismissed) {
        undo_ = new QPushButton(QStringLiteral("Undo"), this);
        connect(undo_, &QPushButton::clicked, this, [&monitor, id] { monitor.undoAlert(id); });
        header->addWidget(undo_);
    } else {
        dismiss_ = ui::toolbarButton(QStringLiteral("close"), QStringLiteral("Dismiss"), this, 18);
        connect(dismiss_, &QToolButton::clicked, this, [&monitor, id] { monitor.dismissAlert(id); });
        header->addWidget(dismiss_);
    }
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    auto* lines = new QGridLayout;
    int r = 0;
    for (const SaleAlertItem& item : alert.visibleItems(hide5cl)) {
        std::function<void()> openSheet;
        std::function<void()> correct;
        // An item without a variant leaves both functions empty: its title gets no link colour,
        // and the arrow cursor shows that there is nothing to open.
        if (item.variantId) {
            const QString variant = *item.variantId;
            const QString title = item.displayTitle();
            openSheet = [&container, &monitor, this, id, variant, title] {
                showProductStockSheet(
                    container, window(),
                    [&container, &monitor, id, variant](const QString& locationId, qint64 quantity) {
                        // The card shows shop stock, so a quantity saved for another location must
                        // not overwrite it. The shop's id is read when the callback runs, not when
                        // the card is built.
                        if (container.read(shopLocationIdProvider) == locationId)
                            monitor.patchAlertItemStock(id, variant, quantity);
                    },
                    title, variant);
            };
            correct = [&container, this, id, item] {
                platform::startDetached(showStockCorrectionDialog(container, window(), id, item), QStringLiteral("sales-alert-card"));
            };
        }
        auto* title = new TapLabel(item.displayTitle(), openSheet, this);
        if (openSheet)
            title->setStyleSheet(QStringLiteral("color: palette(highlight);"));
        else
            title->setCursor(Qt::ArrowCursor);
        // Each visible item adds one title and one chip, linked or not, so the same index in
        // titles_ and chips_ means the same line.
        titles_.append(title);
        lines->addWidget(title, r, 0);
        lines->addWidget(new QLabel(QStringLiteral("\u00d7") + QString::number(item.quantity), this), r, 1);
        auto* chip = new SalesStockChip(item.shopStock, correct, this);
        chips_.append(chip);
        lines->addWidget(chip, r, 2);
        ++r;
    }
    lines->setColumnStretch(0, 1);
    column->addLayout(lines);

    auto* footer = new QHBoxLayout;
    vat_ = new QPushButton(QStringLiteral("VAT Receipt"), this);
    vat_->setFlat(true);
    // The whole alert is handed over, including items that hide5cl kept off the card.
    connect(vat_, &QPushButton::clicked, this, [&container, this, alert] {
        platform::startDetached(showAlertVatReceipt(container, window(), alert), QStringLiteral("sales-alert-card"));
    });
    footer->addWidget(vat_);
    // Without a bar location, or on a dismissed alert, move_ stays null.
    const std::optional<QString> bar = container.read(barLocationIdProvider);
    if (bar && !bar->isEmpty() && !alert.isDismissed) {
        move_ = new QPushButton(QStringLiteral("Move to bar"), this);
        move_->setFlat(true);
        connect(move_, &QPushButton::clicked, this, [&container, this, alert] {
            platform::startDetached(moveSaleToBar(container, window(), alert), QStringLiteral("sales-alert-card"));
        });
        footer->addWidget(move_);
    }
    footer->addStretch();
    column->addLayout(footer);
}

} // namespace ravelin::sales
