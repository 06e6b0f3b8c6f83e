#pragma once

#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QStackedWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::purchasing {

class CartBanner;
class StockListModel;
class StockRowDelegate;

// The Stock tab of a saved supplier: its price-list rows mapped to shop products, each
// with its stock over every location, its minimum stock, its tone, the other
// suppliers' prices and a cart button that puts the suggested quantity into the
// supplier's reorder cart; above them the supplier's three newest orders, and over the
// list the cart's banner. Without mapped rows it shows only how to map them. It follows
// the catalogue rows, the shop catalogue, the reorder rules and the suppliers (the rows
// worked out on the thread pool, once for changes that come together), and the orders;
// a cart change repaints only the cart buttons whose answer changed.
class StockTab : public QWidget {
    Q_OBJECT
public:
    StockTab(state::ProviderContainer& container, QString supplierId, QWidget* parent = nullptr);

    // "No mapped products yet.\nMap products in the Catalogue tab first."
    QLabel* emptyText() const { return empty_; }
    bool showsRows() const;
    CartBanner* banner() const { return banner_; }
    QListView* list() const { return list_; }
    StockListModel* model() const { return model_; }
    StockRowDelegate* delegate() const { return delegate_; }
    // The header buttons while they are shown; none otherwise.
    QToolButton* newOrderButton() const { return newOrder_; }
    QToolButton* stockCheckButton() const { return stockCheck_; }
    QToolButton* reorderButton() const { return reorder_; }

    // What a press on the cart button of the list row does: the line out of the cart
    // when it is in, else the suggested line in, saying when another supplier is cheaper.
    void toggleCart(int listRow);

private:
    void scheduleRows();
    void startRows();
    // Works the rows out on the thread pool and shows them, unless a newer build began.
    QCoro::Task<> buildRows();
    void refreshOrders();
    void refreshCart();
    // Puts the headers and the order tiles on their entries.
    void placeWidgets();
    // A small text button that opens or focuses the supplier's path + route.
    QToolButton* textButton(const QString& text, const QString& icon, const QString& route, QWidget* parent);

    state::ProviderContainer& container_;
    QString supplierId_;
    bool rowsPending_ = false;
    int generation_ = 0;
    QStackedWidget* pages_ = nullptr;
    QLabel* empty_ = nullptr;
    CartBanner* banner_ = nullptr;
    QListView* list_ = nullptr;
    StockListModel* model_ = nullptr;
    StockRowDelegate* delegate_ = nullptr;
    QPointer<QToolButton> newOrder_;
    QPointer<QToolButton> stockCheck_;
    QPointer<QToolButton> reorder_;
};

} // namespace ravelin::purchasing
