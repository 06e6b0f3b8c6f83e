#pragma once

#include "models/online_store/shopify_order.h"
#include "providers/orders/order_actions.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::orders {

// One online-store order as an expandable row of the orders screen: its name and
// coloured status labels, a summary, and, opened, its addresses, postage, note, lines
// and the buttons that act on it in the store (OrderActions); the opened part is made
// when the tile is first opened, after the whole order is read for an order the list
// read lean (ShopifyOrder::listOnly; a failed read says so and is tried again on the
// next opening). Each action has its own busy flag, so different actions on one order
// may run at once; each reads its order again into the shared orders list when done,
// and the screen then rebuilds the tiles. A result that arrives after the tile has
// gone is shown on the notice host when one is set and still there, else dropped.
class OrderTile : public QWidget {
    Q_OBJECT
public:
    enum Action { fulfilling, changingLocation, releasing, shelf, markingReady, scheduling };
    static constexpr int kActions = scheduling + 1;

    OrderTile(state::ProviderContainer& container, ShopifyOrder order, bool expanded, QWidget* parent = nullptr);

    const ShopifyOrder& order() const { return order_; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    bool isBusy(Action action) const { return busy_[action]; }
    // Where an action's message goes when the tile has been rebuilt before it ended.
    void setNoticeHost(QWidget* host) { noticeHost_ = host; }

    // The buttons of the order's actions, null when the tile does not offer them.
    ui::BusyButton* button(Action action) const { return buttons_[action]; }
    QPushButton* vatReceiptButton() const { return vatReceipt_; }
    // The confirmation or location dialog open over the tile, or null.
    QDialog* openDialog() const { return dialog_; }

    void fulfil();
    void markReadyToCollect();
    void toggleShelfPicked();
    void changeLocation();
    void releaseHold();
    // Holds the open fulfilment orders until a day asked for: the tasting date the
    // order books, else a week ahead.
    void schedule();
    void openVatReceipt();

signals:
    void expandedChanged(bool expanded);

private:
    void build(bool expanded);
    QWidget* buildBody();
    void addActionRow(QVBoxLayout* column, QWidget* host);
    void addHoldRow(QVBoxLayout* column, QWidget* host);
    ui::BusyButton* actionButton(Action action, const QString& text, const QString& icon, QWidget* host);
    void confirm(const QString& title, const QString& text, const QString& yes, void (OrderTile::*then)());
    void run(Action action, QCoro::Task<std::optional<OrderNotice>> task);
    void setBusy(Action action, bool busy);
    void startFulfil();
    void startRelease();

    static QCoro::Task<> readWhole(QPointer<OrderTile> tile);
    static QCoro::Task<> follow(QPointer<OrderTile> tile, QPointer<QWidget> host, Action action,
        QCoro::Task<std::optional<OrderNotice>> task);

    state::ProviderContainer& container_;
    ShopifyOrder order_;
    OrderActions actions_;
    QPushButton* header_ = nullptr;
    QWidget* body_ = nullptr;
    QPushButton* vatReceipt_ = nullptr;
    bool wholeFailed_ = false;
    std::array<bool, kActions> busy_{};
    std::array<ui::BusyButton*, kActions> buttons_{};
    QPointer<QDialog> dialog_;
    QPointer<QWidget> noticeHost_;
};

} // namespace ravelin::orders
