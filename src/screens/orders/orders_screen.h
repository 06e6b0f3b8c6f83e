#pragma once

#include "utils/orders/orders_view.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::orders {

class OrderListView;

// The shop's working list of online-store orders at "/orders": search, status,
// location, activity, tasting and date filters, the date sort, grouping by location,
// print and the PDF and CSV exports of the shown list. The orders are the shared
// orders list's; the filter settings outlive the screen, while the search text, the
// date range and the expand-all flag start afresh with it. What is shown is worked out
// from the loaded list at each change (OrdersIndex); each order is a tile of the list.
class OrdersScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrdersScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    OrderListView* list() const { return list_; }
    // The orders print and the exports take: filtered, sorted, each once.
    QList<ShopifyOrder> shownOrders() const;
    std::optional<OrderDateRange> dateRange() const { return range_; }
    void setDateRange(std::optional<OrderDateRange> range);

    void setStatus(OrderFilter status);
    void clearAllFilters();
    void printOrders();
    void savePdf();
    void exportCsv();
    void pickDateRange();

private:
    void buildHeader();
    void buildFilters();
    void ordersChanged();
    void filterChanged();
    void rebuild();
    void syncChips();
    void rebuildLocationRow();
    void rebuildFiltersBar();
    void updateFilter(const std::function<void(OrdersFilter&)>& change);
    void submitSearch(const QString& text);

    // The shown orders whole for a printed or saved list; none after a failed read,
    // which the screen shows.
    QCoro::Task<std::optional<QList<ShopifyOrder>>> wholeOrders(QList<ShopifyOrder> orders);
    QCoro::Task<> runPrint(QList<ShopifyOrder> orders, QString title);
    QCoro::Task<> runSavePdf(QList<ShopifyOrder> orders, QString title);
    QCoro::Task<> runExportCsv(QList<ShopifyOrder> orders);

    state::ProviderContainer& container_;
    std::shared_ptr<const QList<ShopifyOrder>> loaded_;
    std::shared_ptr<const OrdersIndex> index_;
    std::optional<OrderDateRange> range_;

    QToolButton* expand_ = nullptr;
    QToolButton* print_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* locationRow_ = nullptr;
    QHBoxLayout* locationChips_ = nullptr;
    QList<QPushButton*> statusChips_;
    QPushButton* activeOnly_ = nullptr;
    QPushButton* hideTastings_ = nullptr;
    QPushButton* groupChip_ = nullptr;
    QWidget* groupDivider_ = nullptr;
    QPushButton* newestFirst_ = nullptr;
    QPushButton* oldestFirst_ = nullptr;
    QPushButton* rangeButton_ = nullptr;
    QToolButton* clearRange_ = nullptr;
    QWidget* filtersBar_ = nullptr;
    QHBoxLayout* filterChips_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* empty_ = nullptr;
    OrderListView* list_ = nullptr;
};

} // namespace ravelin::orders
