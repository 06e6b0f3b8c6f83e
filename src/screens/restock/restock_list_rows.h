#pragma once

#include "models/purchasing/supplier_order.h"
#include "models/stock/restock_item.h"
#include "utils/suppliers/restock_offers.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace ravelin::restock {

// What a line row asks of the screen.
struct RestockLineActions {
    std::function<void(const QString& id, qint64 qty)> setQty;
    std::function<void(const QString& id)> remove;
    std::function<void(const QString& id, const QString& supplierId)> changeSupplier;
    std::function<void(const QString& id)> toggle;
};

// One line of the supplier restock list: its title and reason, its facts, the warning
// when a cheaper supplier offers it, the note when the variant is on the list twice, the
// quantity buttons and, while expanded, one row per supplier offer.
class RestockLineRow : public QFrame {
    Q_OBJECT
public:
    RestockLineRow(const RestockItem& line, const QList<SupplierOffer>& offers, bool duplicated, bool expanded,
        const RestockLineActions& actions, QWidget* parent = nullptr);

    const QString& lineId() const { return id_; }
    QLabel* facts() const { return facts_; }
    QLabel* reasonChip() const { return reason_; }
    // Null when no cheaper supplier offers the variant.
    QPushButton* switchButton() const { return switch_; }
    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }
    QToolButton* removeButton() const { return remove_; }
    QLabel* quantity() const { return qty_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* offerRow(const RestockItem& line, const SupplierOffer& offer, bool cheapest);

    QString id_;
    bool tappable_ = false;
    std::function<void(const QString&)> toggle_;
    QLabel* facts_ = nullptr;
    QLabel* reason_ = nullptr;
    QLabel* qty_ = nullptr;
    QPushButton* switch_ = nullptr;
    QToolButton* minus_ = nullptr;
    QToolButton* plus_ = nullptr;
    QToolButton* remove_ = nullptr;
    RestockLineActions actions_;
};

// The short text of a reason chip and its tooltip.
QString reasonShortText(RestockReason reason);
QString reasonTooltip(RestockReason reason);
// The row's facts, joined by "  ·  ".
QString lineFacts(const RestockItem& line);
// "£1,234.50".
QString restockPounds(double pounds);

// The order line a line makes on a draft order: by the bottle a pack of 1.
SupplierOrderLine restockOrderLine(const RestockItem& line);
// What the line adds to its order, in whole pence as the order counts it (0 without a
// price), and the sum of the lines' in whole pence: the totals shown are the order's.
qint64 restockLinePence(const RestockItem& line);
qint64 restockTotalPence(const QList<RestockItem>& lines);

} // namespace ravelin::restock
