#pragma once

#include "models/sales/sale_alert.h"

#include <QDialog>
#include <QList>
#include <QSet>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// The lines a move to the bar offers: the alert's items with a variant, whatever the
// miniatures setting.
QList<SaleAlertItem> movableItems(const SaleAlert& alert);

// "Move to Brindle's Bar": one ticked box per offered line; the confirmation reads
// "Move All", "Move 2 Items" or "Move 1 Item" and is disabled while nothing is ticked.
// A tap outside does not close it.
class MoveToBarDialog : public QDialog {
    Q_OBJECT
public:
    MoveToBarDialog(const QList<SaleAlertItem>& offered, QWidget* parent = nullptr);

    const QList<QCheckBox*>& boxes() const { return boxes_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QSet<QString> tickedVariants() const;

private:
    void showTicked();

    QList<SaleAlertItem> offered_;
    QList<QCheckBox*> boxes_;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// "Remove shop tracking?" for the shop levels a move left at 0: "Keep" or "Remove".
class RemoveTrackingDialog : public QDialog {
    Q_OBJECT
public:
    RemoveTrackingDialog(const QList<ZeroStockShopLevel>& levels, QWidget* parent = nullptr);

    QPushButton* keepButton() const { return keep_; }
    QPushButton* removeButton() const { return remove_; }

private:
    QPushButton* keep_ = nullptr;
    QPushButton* remove_ = nullptr;
};

// The whole move as staff see it, from the banner or a card: the lines to tick, the
// move, then the offer to stop tracking the shop levels left at 0. Failures show as a
// red message while the opener is shown. Nothing happens for an alert without a line
// that has a variant.
QCoro::Task<> moveSaleToBar(state::ProviderContainer& container, QWidget* opener, SaleAlert alert);

// The order's VAT receipt: without a VAT number or a store connection it says so and
// asks nothing; else it loads the order under a progress indicator and opens the
// receipt.
QCoro::Task<> showAlertVatReceipt(state::ProviderContainer& container, QWidget* opener, SaleAlert alert);

} // namespace ravelin::sales
