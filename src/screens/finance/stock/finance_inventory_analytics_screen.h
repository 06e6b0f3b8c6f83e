#pragma once

#include "providers/stock/inventory_analytics_provider.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::finance_stock {

class AbcBar;
class InventoryProductModel;

// The inventory analytics of the finance area: the stock valued at retail and at cost,
// its ABC classes and a searchable, sortable product list with each product's detail.
// Only the sort and the search are its own; they stay while the analytics change.
class FinanceInventoryAnalyticsScreen : public QWidget {
    Q_OBJECT
public:
    explicit FinanceInventoryAnalyticsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QPushButton* loadVelocityButton() const { return loadVelocity_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* sortBox() const { return sort_; }
    QListView* productList() const { return list_; }
    InventoryProductModel* productModel() const { return model_; }
    QWidget* abcStrip() const { return abcStrip_; }
    AbcBar* abcBar() const { return abcBar_; }
    // "Could not load velocity: " and why, shown after a failed read.
    QLabel* velocityError() const { return velocityError_; }
    QWidget* summaryStrip() const { return summary_; }

    // Opens the detail sheet of the shown row.
    void openProduct(int row);

private:
    void redraw();
    void showAnalytics(const InventoryAnalyticsView& view);
    void showEmptyOrList();

    state::ProviderContainer& container_;
    QStackedWidget* action_ = nullptr;
    QPushButton* loadVelocity_ = nullptr;
    QLabel* velocityError_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* summary_ = nullptr;
    QVBoxLayout* summaryRow_ = nullptr;
    QWidget* abcStrip_ = nullptr;
    AbcBar* abcBar_ = nullptr;
    QList<QLabel*> abcLines_;
    QLineEdit* search_ = nullptr;
    QComboBox* sort_ = nullptr;
    QStackedWidget* listPages_ = nullptr;
    QListView* list_ = nullptr;
    InventoryProductModel* model_ = nullptr;
    std::optional<InventoryAnalyticsState> shown_;
};

} // namespace ravelin::finance_stock
