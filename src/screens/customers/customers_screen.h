#pragma once

#include "utils/orders/customer_list_index.h"
#include "widgets/uniform_list_view.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::customers {

class CustomerDetailDialog;
class CustomerListModel;

// "Customers": the online store's customers, searched by name, e-mail or phone,
// narrowed by initial letter and by "No orders", "No email" and "Suspicious", sorted by
// one of six orders; a customer's details open from its row, and customers without
// orders are deleted from there or many at once in selection mode. The list's keys are
// worked out once per loaded list; the sorted order changes with the list or the sort,
// and a keystroke only filters it.
class CustomersScreen : public QWidget {
    Q_OBJECT
public:
    enum Page { Loading, Failed, Empty, List };

    explicit CustomersScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~CustomersScreen() override;

    // Selection mode on, with every deletable visible customer added to the selection.
    void selectAllDeletable();
    void setSelectionMode(bool on);
    void toggleSelected(const QString& customerId);
    // Asks, then deletes every selected customer (those the filters hide included).
    void askToDeleteSelected();
    QCoro::Task<> deleteSelected(QList<QString> ids);
    // The details of the visible row, opened without waiting.
    CustomerDetailDialog* openDetails(int row);

    ui::PageHeader* header() const { return header_; }
    QLineEdit* searchField() const { return search_; }
    ui::UniformListView* list() const { return list_; }
    CustomerListModel* model() const { return model_; }
    QStackedWidget* body() const { return body_; }
    QLabel* errorText() const { return error_; }
    QToolButton* letterChip(const QString& label) const { return letters_.value(label); }
    QToolButton* noOrdersChip() const { return noOrders_; }
    QToolButton* noEmailChip() const { return noEmail_; }
    QToolButton* suspiciousChip() const { return suspicious_; }
    QToolButton* sortChip(CustomerSort sort) const { return sorts_.value(int(sort)); }
    QPushButton* selectAllButton() const { return selectAll_; }
    QToolButton* selectModeButton() const { return selectMode_; }
    QToolButton* refreshButton() const { return refresh_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* deletingProgress() const { return deletingProgress_; }
    const QSet<QString>& selected() const { return selected_; }
    bool selectionMode() const { return selectionMode_; }
    bool deleting() const { return deleting_; }
    // How many times the sorted order was worked out again.
    int resorts() const { return resorts_; }

private:
    void build();
    QWidget* buildLetterRow();
    QWidget* buildFilterRow();
    void follow();
    void showIndex(const std::shared_ptr<const CustomerListIndex>& index);
    void redraw();
    void resort();
    void refilter();
    void updateBar();
    void rowTapped(int row);

    state::ProviderContainer& container_;
    ui::PageHeader* header_ = nullptr;
    QLineEdit* search_ = nullptr;
    ui::UniformListView* list_ = nullptr;
    CustomerListModel* model_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* error_ = nullptr;
    QHash<QString, QToolButton*> letters_;
    QToolButton* noOrders_ = nullptr;
    QToolButton* noEmail_ = nullptr;
    QToolButton* suspicious_ = nullptr;
    QHash<int, QToolButton*> sorts_;
    QPushButton* selectAll_ = nullptr;
    QToolButton* selectMode_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* deletingProgress_ = nullptr;

    std::shared_ptr<const CustomerListIndex> index_;
    SortedCustomers sorted_;
    CustomerFilter filter_;
    CustomerSort sort_ = CustomerSort::nameAZ;
    bool selectionMode_ = false;
    QSet<QString> selected_;
    bool deleting_ = false;
    bool anyDeletableVisible_ = false;
    // Whether the loaded list is the one shown (not loading, not failed).
    bool listCurrent_ = false;
    int resorts_ = 0;
};

} // namespace ravelin::customers
