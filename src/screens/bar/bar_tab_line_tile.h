#pragma once

#include "models/online_store/draft_order.h"

#include <QFrame>

#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::bar {

// A line's quantity: minus, the quantity, plus. Each tap sends the quantity shown ±1
// at once; below 1 the line goes.
class QtyControl : public QWidget {
    Q_OBJECT
public:
    QtyControl(state::ProviderContainer& container, QString localId, DraftOrderLineItem line, QWidget* parent = nullptr);

    QToolButton* minus() const { return minus_; }
    QToolButton* plus() const { return plus_; }
    QCoro::Task<> updateQty(qint64 quantity);

private:
    state::ProviderContainer& container_;
    QString localId_;
    DraftOrderLineItem line_;
    QToolButton* minus_ = nullptr;
    QToolButton* plus_ = nullptr;
};

// One line of a bar tab: its title without the bar's name, its unit price (and the
// bar's stock for a bar product), its value and its quantity control. Swiped from
// right to left past half its width and released, it removes the line.
class BarTabLineTile : public QFrame {
    Q_OBJECT
public:
    BarTabLineTile(state::ProviderContainer& container, QString localId, DraftOrderLineItem line, QWidget* parent = nullptr);

    const DraftOrderLineItem& line() const { return line_; }
    // The variant id, or the line id of a custom line: the tile's identity in the list.
    QString key() const;
    QtyControl* qtyControl() const { return qty_; }
    QLabel* details() const { return details_; }
    QCoro::Task<> remove();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void slideTo(int offset);

    state::ProviderContainer& container_;
    QString localId_;
    DraftOrderLineItem line_;
    QWidget* content_ = nullptr;
    QWidget* bin_ = nullptr;
    QLabel* details_ = nullptr;
    QtyControl* qty_ = nullptr;
    std::optional<int> pressedAt_;
    int offset_ = 0;
};

} // namespace ravelin::bar
