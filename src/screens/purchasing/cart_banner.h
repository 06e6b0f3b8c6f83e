#pragma once

#include "screens/purchasing/reorder_cart_sheet.h"

#include <QFrame>
#include <QPointer>
#include <QString>

class QLabel;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::purchasing {

// The Stock tab's banner of one supplier's reorder cart, shown while the cart holds
// lines: their count, quantity and total, and "View & create order"; a tap anywhere on
// it opens the cart sheet.
class CartBanner : public QFrame {
    Q_OBJECT
public:
    CartBanner(state::ProviderContainer& container, QString supplierId, QWidget* parent = nullptr);

    QLabel* summary() const { return summary_; }
    QLabel* link() const { return link_; }
    // The sheet while it is open.
    ReorderCartSheet* sheet() const { return sheet_; }
    ReorderCartSheet* openSheet();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void redraw();

    state::ProviderContainer& container_;
    QString supplierId_;
    QLabel* summary_ = nullptr;
    QLabel* link_ = nullptr;
    QPointer<ReorderCartSheet> sheet_;
};

} // namespace ravelin::purchasing
