#pragma once

#include "models/sales/sale_alert.h"

#include <QDateTime>
#include <QFrame>
#include <QList>

class QLabel;
class QPushButton;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {
class SalesStockChip;
class TapLabel;

// One sale on the monitor's list: its order, age, channel and total, "Undo" once
// dismissed or else "Dismiss"; each visible line (its title opens the stock sheet, its
// chip the correction) and "VAT Receipt", with "Move to bar" while it is not
// dismissed and a bar location is set. A dismissed card is drawn faded.
class AlertCard : public QFrame {
    Q_OBJECT
public:
    AlertCard(state::ProviderContainer& container, const SaleAlert& alert, bool hide5cl, const QDateTime& now, QWidget* parent);

    QLabel* ago() const { return ago_; }
    QToolButton* dismissButton() const { return dismiss_; }
    QPushButton* undoButton() const { return undo_; }
    QPushButton* vatButton() const { return vat_; }
    QPushButton* moveButton() const { return move_; }
    const QList<TapLabel*>& titles() const { return titles_; }
    const QList<SalesStockChip*>& chips() const { return chips_; }

private:
    QLabel* ago_ = nullptr;
    QToolButton* dismiss_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* vat_ = nullptr;
    QPushButton* move_ = nullptr;
    QList<TapLabel*> titles_;
    QList<SalesStockChip*> chips_;
};

} // namespace ravelin::sales
