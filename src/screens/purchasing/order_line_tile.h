#pragma once

#include "models/purchasing/supplier_order.h"
#include "utils/purchasing/new_order_lines.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace ravelin::purchasing {

// One line of an order being recorded: a bar in its stock colour, the name, the quantity
// at its price with its code (" · off-catalogue" for a line naming no variant), the
// stock against its threshold, the line's value, "Edit" and "Remove". A line naming no
// variant has an amber tint.
class OrderLineTile : public QFrame {
    Q_OBJECT
public:
    OrderLineTile(const SupplierOrderLine& line, const LineStock& stock, QWidget* parent);

    void setLine(const SupplierOrderLine& line, const LineStock& stock);
    // The stock only, when the shop's stock changed.
    void setStock(const LineStock& stock);

    QLabel* titleText() const { return title_; }
    QLabel* summaryText() const { return summary_; }
    QLabel* stockText() const { return stock_; }
    QLabel* amountText() const { return amount_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* removeButton() const { return remove_; }
    QColor stockColour() const { return colour_; }

signals:
    void editPressed(OrderLineTile* tile);
    void removePressed(OrderLineTile* tile);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFrame* bar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* stock_ = nullptr;
    QLabel* amount_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* remove_ = nullptr;
    QColor colour_;
};

} // namespace ravelin::purchasing
