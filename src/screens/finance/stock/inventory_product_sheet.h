#pragma once

#include "utils/stock/inventory_analytics.h"

#include <QDialog>

class QLabel;

namespace ravelin::finance_stock {

class WeeksOfStockBar;

// A product's detail over the screen: opens at 60 % of the window's height and can be
// dragged between 40 % and 90 % of it.
class InventoryProductSheet : public QDialog {
    Q_OBJECT
public:
    InventoryProductSheet(const ProductAnalytics& product, bool velocityLoaded, QWidget* parent);

    // The weeks-of-stock bar and its label; none when the product has no units or sold none.
    WeeksOfStockBar* weeksBar() const { return weeksBar_; }
    QLabel* weeksLabel() const { return weeksLabel_; }

private:
    WeeksOfStockBar* weeksBar_ = nullptr;
    QLabel* weeksLabel_ = nullptr;
};

} // namespace ravelin::finance_stock
