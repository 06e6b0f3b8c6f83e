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
// at once; below 1 the line goes. The buttons stay enabled while changes are on their
// way, so fast taps each count.
class QtyControl : public QWidget {
    Q_OBJECT
public:
    QtyControl(state::ProviderContainer& container, QString localId, DraftOrderLineItem line, QWidget* parent = nullptr);

    QToolButton* minus() const { return minus_; }
    QToolButton* plus() const { return plus_; }
    QCoro::Task<> updateQty(qint64 quantity);
    // The line as the tab now holds it.
    void setLine(DraftOrderLineItem line);

private:
    state::ProviderContainer& container_;
    QString localId_;
    DraftOrderLineItem line_;
    QToolButton* minus_ = nullptr;
    QLabel* quantity_ = nullptr;
    QToolButton* plus_ = nullptr;
};

// One line of a bar tab: its title without the bar's name, its unit price (and the
// bar's stock for a bar product), its value and its quantity control. Swiped from
// right to left past half its width and released, it removes the line. A list keeps
// one tile per key and gives it the line again on each change, so a tap or a swipe
// under way stays with its line.
class BarTabLineTile : public QFrame {
    Q_OBJECT
public:
    BarTabLineTile(state::ProviderContainer& container, QString localId, DraftOrderLineItem line, QWidget* parent = nullptr);

    const DraftOrderLineItem& line() const { return line_; }
    // The line as the tab now holds it: its texts, value and quantity drawn again.
    void setLine(DraftOrderLineItem line);
    // The variant id, or the line id of a custom line: the tile's identity in the list.
    QString key() const;
    static QString keyOf(const DraftOrderLineItem& line);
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
    void showLine();

    state::ProviderContainer& container_;
    QString localId_;
    DraftOrderLineItem line_;
    QWidget* content_ = nullptr;
    QWidget* bin_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* details_ = nullptr;
    QLabel* value_ = nullptr;
    QtyControl* qty_ = nullptr;
    std::optional<int> pressedAt_;
    int offset_ = 0;
};

} // namespace ravelin::bar
