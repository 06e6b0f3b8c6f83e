#pragma once

#include "models/online_store/draft_order.h"

#include <QFrame>

class QMenu;
class QPushButton;
class QToolButton;

namespace ravelin::pos {

// One open tab on the bar tabs screen: its name with a ⋮ menu ("Transfer to POS",
// "Close — paid on Shopify POS (£0)", "Write off…"), its lines (quantity, title without
// the bar's name, value) or "Empty", and its total with "Pay" when it has lines. A tap
// elsewhere on the card asks to open the tab. Stacked cards show every line; a grid
// card shows the lines that fit.
class BarTabCard : public QFrame {
    Q_OBJECT
public:
    BarTabCard(DraftOrder tab, bool stacked, QWidget* parent = nullptr);

    const DraftOrder& tab() const { return tab_; }
    QMenu* menu() const { return menu_; }
    QPushButton* payButton() const { return pay_; }
    // The text of each line row, in the tab's order.
    QStringList lineTexts() const;

signals:
    void openRequested();
    void payRequested();
    void transferRequested();
    void closePaidRequested();
    void writeOffRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DraftOrder tab_;
    QMenu* menu_ = nullptr;
    QPushButton* pay_ = nullptr;
};

} // namespace ravelin::pos
