#pragma once

#include "models/purchasing/supplier_order.h"

#include <QFrame>

class QLabel;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::purchasing {

// One purchase order as a compact card: its lines and date ("3 lines  ·  05/03/2025")
// and its status pill; a tap opens or focuses the order's shell tab.
class OrderSummaryTile : public QFrame {
    Q_OBJECT
public:
    OrderSummaryTile(state::ProviderContainer& container, const SupplierOrder& order, QWidget* parent = nullptr);

    const QString& orderId() const { return orderId_; }
    QLabel* titleText() const { return title_; }
    QLabel* pill() const { return pill_; }
    // What a tap does.
    void open();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    state::ProviderContainer& container_;
    QString orderId_;
    QLabel* title_ = nullptr;
    QLabel* pill_ = nullptr;
};

} // namespace ravelin::purchasing
